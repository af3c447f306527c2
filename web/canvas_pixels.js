// The canvas's pixels per CSS pixel, for SDL: the screen's own, but never more
// than the game's canvas has there (its 1080x1920 play area just fits the
// screen). Past that nothing more shows, and a phone's software GPU pays for
// every pixel of the canvas, drawn or composed, every frame.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__proxy: 'sync',
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var screen = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var c = Module['canvas'];
    var w = (c && c.clientWidth) || window.innerWidth, h = (c && c.clientHeight) || window.innerHeight;
    if (!(w > 0 && h > 0)) return screen;
    return Math.min(screen, Math.max(1080 / w, 1920 / h));
  },
});
