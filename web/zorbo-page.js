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
  // The progress speaks the language the game will open in: its saved choice
  // is not read yet, so the flag's, else the browser's (as the game's default).
  const langAt = args.indexOf('--lang');
  const korean = langAt >= 0 ? args[langAt + 1] === 'Korean' : /^ko\b/i.test(navigator.language || '');
  const loadingWords = korean ? '불러오는 중 ' : 'Loading ';
  if (korean) show(loadingWords + '0%');

  // Online: #join=CODE (the link a host shares) opens the game straight into
  // joining that room. The relay is ?relay=URL, else the page's own host at
  // /relay, where make web-run's server (and a deployment's proxy) passes it on.
  // A code or relay the game would refuse (anything but six letters of the
  // relay's alphabet, which has no I, L, O or Q; a relay not ws:// or wss://)
  // is left out, with a word in the console: the title opens, not no game.
  let hash = location.hash;
  try {
    hash = decodeURIComponent(hash).replace(/\s/g, '');
  } catch {
    // a broken escape: taken as it is, and refused below
  }
  const join = /^#join=([A-HJKMNPR-Z]{6})$/i.exec(hash);
  if (join) args.push('--online-join', join[1].toUpperCase());
  else if (/^#join=/.test(hash)) console.warn('zorbo: ' + hash + ' holds no room code; the title opens');
  let relay = params.get('relay');
  if (relay !== null && !/^wss?:\/\/[^/\s]/i.test(relay)) {
    console.warn('zorbo: ?relay=' + relay + ' is no ws:// or wss:// address; the default relay is used');
    relay = null;
  }
  if (!args.includes('--relay')) {
    args.push('--relay', relay || (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/relay');
  }
  // The room's link a host here shares names this page (and its relay, if
  // not the default), never the flags of this visit.
  if (!args.includes('--page-url') && /^https?:$/.test(location.protocol)) {
    args.push('--page-url', location.origin + location.pathname + (relay ? '?relay=' + encodeURIComponent(relay) : ''));
  }
  // A second link opened in a tab already playing: start again with it.
  window.addEventListener('hashchange', () => {
    if (/^#join=/.test(location.hash)) location.reload();
  });

  // ---- saves: the game's data folder lives in IndexedDB (in the form the
  // runtime's IDBFS reads back at start). Each write the game makes gets a
  // number and goes at once as one IndexedDB transaction holding the whole
  // folder, committed there and then: no read comes first, so a tab closed
  // a moment later still has it asked for. IndexedDB runs them in order;
  // `committed` is the highest number it has committed (the game traces
  // "pref" only then).
  let requested = 0;
  let committed = 0;
  let pending = 0;
  let unsaved = 0;    // the number of a write whose copy failed, to try again
  let failed = null;  // {upTo, why} of a copy IndexedDB refused
  let stored = null;  // the folder's paths IndexedDB holds
  function copySaves(upTo) {
    const db = IDBFS.dbs[saveDir];
    const mount = FS.lookupPath(saveDir).node.mount;
    let local = null;
    IDBFS.getLocalSet(mount, (err, set) => { local = err ? null : set.entries; });
    if (!db || !local || !stored) {
      // No open database (IndexedDB refused it at start): the runtime's own way.
      ++pending;
      FS.syncfs(false, (err) => done(upTo, err));
      return;
    }
    try {
      const tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      for (const path of Object.keys(local)) {
        IDBFS.loadLocalEntry(path, (err, entry) => { if (!err) store.put(entry, path); });
      }
      for (const path of stored) if (!(path in local)) store.delete(path);
      stored = new Set(Object.keys(local));
      ++pending;
      tx.oncomplete = () => done(upTo, null);
      tx.onabort = () => done(upTo, tx.error || new Error('the copy was aborted'));
      if (tx.commit) tx.commit();
    } catch (e) {
      done(upTo, e, true);
    }
  }
  function done(upTo, err, notStarted) {
    if (!notStarted) --pending;
    if (err) {
      stored = null;  // not known any more: the next copy goes the runtime's way
      unsaved = Math.max(unsaved, upTo);
      failed = { upTo, why: String((err && err.message) || err) };
      console.warn('zorbo: saving to IndexedDB failed', err);
    } else {
      committed = Math.max(committed, upTo);
      if (unsaved <= committed) unsaved = 0;
    }
  }
  function savesWritten() {
    copySaves(++requested);
    return requested;
  }
  // A closing or hidden tab: a write whose copy failed is tried once more.
  function flushSaves() {
    if (Module.started && unsaved) copySaves(requested);
  }
  window.addEventListener('pagehide', flushSaves);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushSaves();
  });

  // ---- assets that are not in the page's data package: fetched in the
  // background from the moment the game starts, several at a time, those the
  // game asks for first. Each one fetched goes into this build's offline
  // cache too, so the service worker never fetches it again.
  const PARALLEL = 4;
  let version = '';
  const files = new Map();  // path -> {path, size, state: 'waiting' | 'loading' | 'here' | 'failed', tries}
  let order = [];           // paths, the next to fetch first
  let running = 0;
  let downloading = false;
  function put(rel, bytes) {
    const full = '/assets/' + rel;
    FS.mkdirTree(full.substring(0, full.lastIndexOf('/')));
    FS.writeFile(full, bytes);
    const f = files.get(rel);
    if (f) f.state = 'here';
  }
  const workerFetches = () => !!(navigator.serviceWorker && navigator.serviceWorker.controller);
  // Only a fetch that went past the worker needs keeping here: one that began
  // before the worker took the page over and ended after is no one else's.
  function keep(rel, response, wentPast) {
    if (!('caches' in window) || !version || !wentPast) return;
    caches.open('zorbo-' + version).then((c) => c.put('assets/' + rel, response)).catch(() => {});
  }
  function fetchOne(f) {
    f.state = 'loading';
    ++running;
    const wentPast = !workerFetches();
    fetch('assets/' + f.path).then(async (r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      const copy = r.clone();
      put(f.path, new Uint8Array(await r.arrayBuffer()));
      keep(f.path, copy, wentPast);
    }).catch((e) => {
      // Tried again later; after three misses the game takes it as missing.
      f.state = ++f.tries >= 3 ? 'failed' : 'waiting';
      console.warn('zorbo: cannot fetch ' + f.path, e);
      if (f.state === 'waiting') order.push(f.path);
    }).finally(() => {
      --running;
      pump();
    });
  }
  function pump() {
    while (downloading && running < PARALLEL && order.length) {
      const f = files.get(order.shift());
      if (f && f.state === 'waiting') fetchOne(f);
    }
    if (!running && !order.length && [...files.values()].every((f) => f.state === 'here' || f.state === 'failed')) {
      Module.assetsReady = true;
    }
  }
  function matching(joined) {
    const prefixes = joined.split('\n').filter((p) => p);
    return [...files.values()].filter((f) => prefixes.some((p) => f.path.startsWith(p)));
  }
  const assets = {
    // A file the game will find once it is in (the .png of a picture kept as .jpg too).
    coming(rel) {
      const f = files.get(rel) || files.get(rel.replace(/\.png$/, '.jpg'));
      return f ? (f.state === 'waiting' || f.state === 'loading' ? 1 : 0) : 0;
    },
    want(joined) {
      const first = matching(joined).filter((f) => f.state === 'waiting').map((f) => f.path);
      if (!first.length) return;
      const set = new Set(first);
      order = first.concat(order.filter((p) => !set.has(p)));
      pump();
    },
    // Share of the bytes under these prefixes that are in (a failed file counts as in).
    share(joined) {
      let all = 0, here = 0;
      for (const f of matching(joined)) {
        all += f.size;
        if (f.state === 'here' || f.state === 'failed') here += f.size;
      }
      return all ? here / all : 1;
    },
    bytes() {
      let all = 0, here = 0;
      for (const f of files.values()) {
        all += f.size;
        if (f.state === 'here') here += f.size;
      }
      return { all, here };
    },
  };
  function startDownloads() {
    downloading = true;
    pump();
  }

  // ---- the page's own progress: the bytes the title needs (the game's
  // WebAssembly and the title's data package), as they arrive.
  const titleBytes = @TITLE_BYTES@;
  const loaded = {};
  function progress(name, n) {
    loaded[name] = n;
    if (Module.started) return;
    let all = 0, here = 0;
    for (const k of Object.keys(titleBytes)) {
      all += titleBytes[k];
      here += Math.min(loaded[k] || 0, titleBytes[k]);
    }
    const pct = Math.floor(100 * here / all);
    show(loadingWords + pct + '%');
    bar.style.width = pct + '%';
    status.appendChild(bar.parentNode);
  }
  const bar = document.createElement('div');
  (function () {
    const track = document.createElement('div');
    track.style.cssText = 'position:absolute;left:20%;right:20%;top:calc(100% - 0.5em);height:6px;' +
      'background:rgba(255,255,255,0.2);border-radius:3px;overflow:hidden';
    bar.style.cssText = 'height:100%;width:0;background:#ffd666';
    track.appendChild(bar);
  })();
  // The WebAssembly, compiled as it streams in (off the page's thread), its
  // bytes counted on the way for the progress.
  async function fetchWasm(imports) {
    const r = await fetch('zorbo.wasm');
    if (!r.ok) throw new Error('zorbo.wasm: HTTP ' + r.status);
    let n = 0;
    const counted = r.body.pipeThrough(new TransformStream({
      transform(chunk, out) {
        n += chunk.length;
        progress('zorbo.wasm', n);
        out.enqueue(chunk);
      },
    }));
    const response = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(response, imports);
    return WebAssembly.instantiate(await response.arrayBuffer(), imports);
  }

  // ---- pictures the game asks the page to decode: the browser's own
  // decoder in a worker, off this thread, into the game's pixel order
  // (B, G, R, A in memory). The game copies each one in when it is done.
  function decodeWorker() {
    onmessage = async (m) => {
      const { file, bytes } = m.data;
      try {
        const bmp = await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d', { willReadFrequently: true });
        g.drawImage(bmp, 0, 0);
        const data = g.getImageData(0, 0, bmp.width, bmp.height).data;
        const px = new Uint32Array(data.buffer);
        for (let i = 0; i < px.length; ++i) {
          const v = px[i];
          px[i] = (v & 0xff00ff00) | ((v & 0xff) << 16) | ((v >>> 16) & 0xff);
        }
        postMessage({ file, w: bmp.width, h: bmp.height, pixels: data.buffer }, [data.buffer]);
      } catch (e) {
        postMessage({ file, error: String((e && e.message) || e) });
      }
    };
  }
  const decoded = new Map();  // file -> {w, h, pixels} once done, {} while busy, {error}
  let decoder = null;
  const pictures = {
    decode(file) {
      if (!window.Worker || !window.OffscreenCanvas || !window.createImageBitmap) return 0;
      try {
        if (!decoder) {
          const src = URL.createObjectURL(new Blob(['(' + decodeWorker + ')()'], { type: 'text/javascript' }));
          decoder = new Worker(src);
          decoder.onmessage = (m) => { if (decoded.has(m.data.file)) decoded.set(m.data.file, m.data); };
          decoder.onerror = (e) => {
            console.warn('zorbo: the picture decoder stopped', e.message);
            for (const [f, d] of decoded) if (!d.pixels) decoded.set(f, { error: 'no decoder' });
          };
        }
        const bytes = FS.readFile(file);
        decoded.set(file, {});
        decoder.postMessage({ file, bytes }, [bytes.buffer]);
        return 1;
      } catch (e) {
        return 0;
      }
    },
    // The decoded picture ({w, h, pixels}), false while busy, null if it failed.
    done(file) {
      const d = decoded.get(file);
      if (!d || d.error) {
        if (d) console.warn('zorbo: the page could not decode ' + file + ': ' + d.error);
        decoded.delete(file);
        return null;
      }
      return d.pixels ? d : false;
    },
    drop(file) { decoded.delete(file); },
  };

  // ---- sound: browsers start audio only from a tap or a key, so the audio
  // context is made at the first one (made earlier, it holds the page's
  // thread while the page loads, for a sound nobody may hear yet). The game
  // opens its sound on it in its next frame, before it reads that tap; SDL
  // takes the one it finds in Module.SDL2.audioContext.
  const unlockEvents = ['pointerdown', 'touchend', 'keydown', 'mousedown'];
  function makeAudioContext() {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) (Module.SDL2 || (Module.SDL2 = {})).audioContext = new Context();
    } catch (e) {
      console.warn('zorbo: no audio context yet', e);
    }
  }
  function unlockAudio() {
    if (!(Module.SDL2 && Module.SDL2.audioContext)) makeAudioContext();
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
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
  // The same question asked in a worker, on a canvas of its own: the page's
  // thread stays free while that first context comes up. Where a worker has
  // no WebGL, the page asks itself.
  function probeGpu(then) {
    const ask = () => { try { then(softwareGpu()); } catch (e) { then(false); } };
    if (!window.Worker || !window.OffscreenCanvas) return ask();
    const job = function () {
      let name = null;
      try {
        const gl = new OffscreenCanvas(1, 1).getContext('webgl');
        if (gl) {
          const info = gl.getExtension('WEBGL_debug_renderer_info');
          name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
          const lose = gl.getExtension('WEBGL_lose_context');
          if (lose) lose.loseContext();
        }
      } catch (e) {
        name = null;
      }
      postMessage(name);
    };
    let worker;
    try {
      worker = new Worker(URL.createObjectURL(new Blob(['(' + job + ')()'], { type: 'text/javascript' })));
    } catch (e) {
      return ask();
    }
    let answered = false;
    const answer = (name) => {
      if (answered) return;
      answered = true;
      worker.terminate();
      if (name === null) ask();
      else then(/swiftshader|llvmpipe|softpipe|software/i.test(name));
    };
    worker.onmessage = (m) => answer(m.data);
    worker.onerror = () => answer(null);
    setTimeout(() => answer(null), 3000);  // a worker that never answers: the page asks itself
  }
  let software = false;
  // What the game's renderer asks for anyway: no alpha, depth, stencil or
  // multisampling. Its GL layer turns on these same extensions at its start:
  // done here, a few milliseconds a task (together they take twice as long
  // as the context), so that costs nothing once the game is in.
  function makeContext(done) {
    const gl = canvas.getContext('webgl', {
      alpha: false, depth: false, stencil: false, antialias: false, preserveDrawingBuffer: software });
    if (!gl) return done();
    Module.preinitializedWebGLContext = gl;
    const exts = (gl.getSupportedExtensions() || []).filter((e) => !e.includes('lose_context') && !e.includes('debug'));
    const some = () => {
      const began = performance.now();
      while (exts.length && performance.now() - began < 4) gl.getExtension(exts.shift());
      if (exts.length) setTimeout(some, 0);
      else done();
    };
    setTimeout(some, 0);
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    zorboSavesWritten: savesWritten,
    zorboSavesCommitted: () => committed,
    zorboSavesFailed: () => { const f = failed; failed = null; return f; },
    savesIdle: () => pending === 0,
    zorboAssets: assets,
    zorboPictures: pictures,
    instantiateWasm(imports, done) {
      fetchWasm(imports).then((r) => {
        performance.mark('zorbo: compiled');
        done(r.instance, r.module);
      }, (e) => {
        console.warn('zorbo: cannot load the game', e);
        show('The game could not load: ' + e.message);
      });
      return {};
    },
    zorboFullscreen: fullscreen,
    preRun: [function () {
      performance.mark('zorbo: preRun');
      if (!glMade) {
        Module.addRunDependency('gl');
        glWaits = () => Module.removeRunDependency('gl');
      }
      FS.mkdir(saveDir);
      FS.mount(IDBFS, {}, saveDir);
      Module.addRunDependency('saves');
      FS.syncfs(true, (err) => {
        if (err) {
          console.warn('zorbo: cannot read saves from IndexedDB', err);
        } else {
          // Read back whole: IndexedDB holds what the folder holds now.
          IDBFS.getLocalSet(FS.lookupPath(saveDir).node.mount, (e, set) => {
            if (!e) stored = new Set(Object.keys(set.entries));
          });
        }
        Module.removeRunDependency('saves');
      });
      if (script !== null) FS.writeFile('/input.txt', script);
      // The list of the other assets; on a later visit those in the offline
      // cache are taken before the game starts.
      Module.addRunDependency('assets');
      fetch('assets.json').then((r) => r.json()).then((index) => {
        version = index.version;
        for (const a of index.files) files.set(a.path, { path: a.path, size: a.size, state: 'waiting', tries: 0 });
        order = index.files.map((a) => a.path);
        if (!('caches' in window)) return null;
        return Promise.all(index.files.map((a) => caches.match('assets/' + a.path)
          .then((r) => (r ? r.arrayBuffer() : null))
          .then((b) => { if (b) put(a.path, new Uint8Array(b)); }, () => {})));
      }).catch((e) => console.warn('zorbo: no asset list', e))
        .finally(() => Module.removeRunDependency('assets'));
    }],
    // The game's start goes on over the next animation frames, a short step
    // each; the progress stays up until its first frame is out.
    postRun: [function () {
      performance.mark('zorbo: started');
      Module.started = true;
      setTimeout(Module.onFirstFrame, 5000);  // in case no frame is ever drawn
    }],
    onFirstFrame() {
      if (Module.shown) return;
      Module.shown = true;
      performance.mark('zorbo: first frame');
      show('');
      document.getElementById('look').style.display = 'none';
      canvas.classList.remove('waiting');
      // The rest once the title's first frame is out.
      requestAnimationFrame(startDownloads);
      registerWorker();
    },
    onGameStopped: function () { show('Closed. Reload the page to play again.'); },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    // The data package reports "Downloading data... (loaded/total)".
    setStatus: (t) => {
      // (its counts may be of compressed bytes: taken as a share)
      const m = /\((\d+)\/(\d+)\)/.exec(t || '');
      if (m && Number(m[2]) > 0) progress('core.data', titleBytes['core.data'] * Number(m[1]) / Number(m[2]));
    },
    onAbort: (what) => show('The game stopped: ' + what),
  };
  canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());

  // The page paints its progress first; then the title's data package and
  // the game download while the GL context is made (a first one starts the
  // GPU's process, long with a software GPU): the page waits for the bytes
  // then anyway. The game starts only once that context is there. No large
  // download starts before the first paint.
  function loadGame() {
    for (const src of ['core-data.js', 'zorbo.js']) {
      const s = document.createElement('script');
      s.src = src;
      s.async = false;
      document.body.appendChild(s);
    }
  }
  let glMade = false;
  let glWaits = null;  // the game's start, held until the context is made
  function contextReady() {
    glMade = true;
    if (glWaits) glWaits();
  }
  function afterFirstPaint(then) {
    let started = false;
    const go = () => {
      if (!started) setTimeout(then, 0);
      started = true;
    };
    // A tab opened hidden paints nothing: there it starts at once.
    if (document.visibilityState === 'hidden') return go();
    const types = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
    if (!types.includes('paint')) return requestAnimationFrame(() => requestAnimationFrame(go));
    const seen = new PerformanceObserver((list) => {
      if (list.getEntriesByName('first-contentful-paint').length) {
        seen.disconnect();
        go();
      }
    });
    seen.observe({ type: 'paint', buffered: true });
    setTimeout(go, 3000);  // in case no paint is ever reported
  }
  afterFirstPaint(() => {
    loadGame();
    probeGpu((isSoftware) => {
      software = isSoftware;
      setTimeout(() => {
        try {
          makeContext(contextReady);
        } catch (e) {
          console.warn('zorbo: no GL context yet', e);
          contextReady();
        }
      }, 0);
    });
  });
})();
