// The page around the game: saves in IndexedDB, sound after the first tap,
// assets that did not come with the page, full screen and the offline cache.
'use strict';

(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const params = new URLSearchParams(location.search);
  const saveDir = '/libsdl';

  function show(text) {
    status.textContent = text;
    status.style.display = text ? 'flex' : 'none';
  }

  // Flags for the game, as on the command line: ?arg=--lang&arg=Korean. An
  // input script may come along as ?script=<text>.
  const args = params.getAll('arg');
  const script = params.get('script');
  if (script !== null) args.push('--input', '/input.txt');

  // ---- saves: the game's data folder lives in IndexedDB. Each write the
  // game makes gets a number; `committed` is the highest one whose copy
  // IndexedDB has committed (the game traces "pref" only then).
  let syncing = false;
  let again = false;
  let requested = 0;
  let committed = 0;
  let failed = null;  // {upTo, why} of a copy IndexedDB refused
  function syncSaves() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    const upTo = requested;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        failed = { upTo, why: String((err && err.message) || err) };
        console.warn('zorbo: saving to IndexedDB failed', err);
      } else {
        committed = Math.max(committed, upTo);
      }
      Module.savesSynced = (Module.savesSynced || 0) + 1;
      if (again) {
        again = false;
        syncSaves();
      }
    });
  }
  function savesWritten() {
    ++requested;
    syncSaves();
    return requested;
  }
  // A closing or hidden tab: a write queued behind a running copy goes now
  // instead of after it, while the page may still run.
  function flushSaves() {
    if (!Module.started || !again) return;
    again = false;
    const upTo = requested;
    FS.syncfs(false, (err) => {
      if (!err) committed = Math.max(committed, upTo);
    });
  }
  window.addEventListener('pagehide', flushSaves);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushSaves();
  });

  // ---- assets that are not in the page's data package.
  let rest = [];
  const have = new Set();
  function put(rel, bytes) {
    const full = '/assets/' + rel;
    const dir = full.substring(0, full.lastIndexOf('/'));
    FS.mkdirTree(dir);
    FS.writeFile(full, bytes);
    have.add(rel);
  }
  // The game asked for a file that has not arrived yet: fetch it now. Only a
  // synchronous request can answer before the game goes on.
  function fetchNow(full, rel) {
    if (have.has(rel) || !rest.some((a) => a.path === rel)) return;
    try {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', 'assets/' + rel, false);
      xhr.overrideMimeType('text/plain; charset=x-user-defined');
      xhr.send(null);
      if (xhr.status !== 200 && xhr.status !== 0) return;
      const text = xhr.responseText;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
      put(rel, bytes);
    } catch (e) {
      console.warn('zorbo: cannot fetch ' + rel, e);
    }
  }
  async function fetchRest() {
    for (const a of rest) {
      if (have.has(a.path)) continue;
      try {
        const r = await fetch('assets/' + a.path);
        if (!r.ok) continue;
        const bytes = new Uint8Array(await r.arrayBuffer());
        if (!have.has(a.path)) put(a.path, bytes);
      } catch (e) {
        console.warn('zorbo: cannot fetch ' + a.path, e);
      }
    }
    Module.assetsReady = true;
  }

  // ---- sound: browsers start audio only from a tap or a key. SDL hands its
  // audio context to this function (newer Emscripten runtimes carry one).
  const unlockEvents = ['pointerdown', 'touchend', 'keydown', 'mousedown'];
  function unlockAudio() {
    const sdl = Module.SDL2;
    const ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }
  window.autoResumeAudioContext = function (ctx) {
    if (Module.SDL2 && !Module.SDL2.audioContext) Module.SDL2.audioContext = ctx;
    unlockAudio();
  };
  for (const ev of unlockEvents) window.addEventListener(ev, unlockAudio, { capture: true });

  // ---- full screen: the game's own title button asks for it (a browser
  // grants it in the seconds after a tap). Not offered where the page cannot
  // have it, nor in the installed app, which is full screen already.
  const root = document.documentElement;
  const fullscreen = {
    available() {
      const standalone = window.matchMedia && window.matchMedia('(display-mode: standalone)').matches;
      return !standalone && !!(root.requestFullscreen || root.webkitRequestFullscreen) &&
        document.fullscreenEnabled !== false;
    },
    toggle() {
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return false;
      }
      const req = root.requestFullscreen || root.webkitRequestFullscreen;
      Promise.resolve(req.call(root)).then(() => {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
      }).catch((e) => console.warn('zorbo: no full screen', e));
      return true;
    },
  };

  // ---- offline: the service worker keeps every file of this build.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext || params.has('nocache')) {
      return Promise.resolve(false);
    }
    return navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
      .then(() => true, (e) => {
        console.warn('zorbo: no offline cache', e);
        return false;
      });
  }

  // ---- drawing. A software GPU (a browser with no real one it may use) pays
  // for every pixel drawn: there the canvas keeps its pixels from frame to
  // frame and the game draws again only what changed. A real GPU would pay a
  // copy a frame for keeping them, so there it does not.
  function softwareGpu() {
    try {
      const probe = document.createElement('canvas').getContext('webgl');
      if (!probe) return false;
      const info = probe.getExtension('WEBGL_debug_renderer_info');
      const name = String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
      const lose = probe.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|softpipe|software/i.test(name);
    } catch (e) {
      return false;
    }
  }
  // What the game's renderer asks for anyway: no alpha, depth, stencil or
  // multisampling.
  const gl = canvas.getContext('webgl', {
    alpha: false, depth: false, stencil: false, antialias: false, preserveDrawingBuffer: softwareGpu() });

  window.Module = {
    canvas: canvas,
    preinitializedWebGLContext: gl || undefined,
    arguments: args,
    zorboSavesWritten: savesWritten,
    zorboSavesCommitted: () => committed,
    zorboSavesFailed: () => { const f = failed; failed = null; return f; },
    savesIdle: () => !syncing && !again,
    zorboFetchAssetNow: fetchNow,
    zorboFullscreen: fullscreen,
    preRun: [function () {
      FS.mkdir(saveDir);
      FS.mount(IDBFS, {}, saveDir);
      Module.addRunDependency('saves');
      FS.syncfs(true, (err) => {
        if (err) console.warn('zorbo: cannot read saves from IndexedDB', err);
        Module.removeRunDependency('saves');
      });
      if (script !== null) FS.writeFile('/input.txt', script);
      // On a later visit every asset is in the offline cache: take them all
      // before the game starts (a synchronous fetch would miss the cache).
      Module.addRunDependency('assets');
      fetch('assets.json').then((r) => r.json()).then((list) => {
        rest = list;
        if (!('caches' in window)) return null;
        return Promise.all(rest.map((a) => caches.match('assets/' + a.path)
          .then((r) => (r ? r.arrayBuffer() : null))
          .then((b) => { if (b) put(a.path, new Uint8Array(b)); }, () => {})));
      }).catch(() => {}).finally(() => Module.removeRunDependency('assets'));
    }],
    postRun: [function () {
      show('');
      Module.started = true;
      // The rest of the assets once the page is up (through the offline
      // cache when there is one).
      registerWorker().finally(fetchRest);
    }],
    onGameStopped: function () { show('Closed. Reload the page to play again.'); },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => { if (!Module.started) show(t ? 'Loading…' : ''); },
    onAbort: (what) => show('The game stopped: ' + what),
  };
  canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
})();
