// The page's side of the web host: it starts the program on what the address
// asks for (?scene=NAME, ?flic=NAME, ?keys=NAME, ?frames=N), draws the
// pictures it is handed on the canvas at the monitor's shape, queues the
// keys for the program, and shows the program's console text.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  const box = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const consolePanel = document.getElementById('console');
  const menu = document.getElementById('scene');
  const statusLine = document.getElementById('status');
  const fullscreenButton = document.getElementById('fullscreen');

  // What a test of the page reads: frames shown, the end of the run, the
  // keys passed on to the program (as key script lines) and any failure.
  const state = (window.corvState = { frames: 0, ended: false, status: null, keyLog: [], error: null });

  const MAX_CONSOLE_LINES = 2000;
  const consoleLines = [];
  function print(text) {
    consoleLines.push(text);
    if (consoleLines.length > MAX_CONSOLE_LINES) consoleLines.splice(0, consoleLines.length - MAX_CONSOLE_LINES);
    consolePanel.textContent = consoleLines.join('\n');
    consolePanel.scrollTop = consolePanel.scrollHeight;
  }
  function fail(text) {
    state.error = String(text);
    statusLine.textContent = state.error;
    print(state.error);
  }

  // ---- The screen -------------------------------------------------------
  // The canvas holds the picture pixel for pixel; its box on the page has
  // the monitor's shape (4:3 for every mode, whatever its pixels' shape)
  // and is scaled without smoothing.
  let shape = 4 / 3;
  let picture = null;

  function layOut() {
    const full = document.fullscreenElement === box;
    const width = full ? window.innerWidth : box.clientWidth;
    const top = box.getBoundingClientRect().top;
    // Outside full screen, room is left below for the key help and the
    // console panel.
    const below = 16 + document.querySelector('.keys').offsetHeight + consolePanel.offsetHeight;
    const height = full ? window.innerHeight : Math.max(200, window.innerHeight - Math.max(top, 0) - below);
    let w = Math.min(width, height * shape);
    let h = w / shape;
    box.style.height = full ? '' : Math.floor(h) + 'px';
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(h) + 'px';
  }
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);

  // In full screen the keyboard is locked where the browser can, so that
  // Escape reaches the program (holding it down leaves full screen).
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (box.requestFullscreen) {
      box
        .requestFullscreen()
        .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock().catch(() => {}))
        .catch((e) => print('No full screen: ' + e.message));
    }
    box.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  let shots = 0;
  function saveScreenshot() {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'corvandel-' + String(++shots).padStart(4, '0') + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }

  // ---- The keyboard -----------------------------------------------------
  // Keys anywhere on the page but in its menu and buttons are queued here
  // and taken by the program after each frame; those that only the browser
  // acts on with Ctrl or Meta keep their default. The page losing the focus,
  // or the focus going to the menu, lets every held key go.
  const keys = [];
  function isControl(target) {
    return target instanceof HTMLElement && /^(SELECT|INPUT|BUTTON|TEXTAREA)$/.test(target.tagName);
  }
  function queueKey(event, down) {
    if (!event.code || isControl(event.target)) return;
    keys.push({ code: event.code, down: down, alt: event.altKey, repeat: event.repeat });
    if (!event.ctrlKey && !event.metaKey) event.preventDefault();
  }
  document.addEventListener('keydown', (e) => queueKey(e, true));
  document.addEventListener('keyup', (e) => queueKey(e, false));
  window.addEventListener('blur', () => keys.push({ blur: true }));
  document.addEventListener('focusin', (e) => {
    if (isControl(e.target)) keys.push({ blur: true });
  });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) keys.push({ blur: true });
  });
  box.addEventListener('mousedown', () => box.focus());

  // ---- The program ------------------------------------------------------
  const Module = (window.Module = {
    canvas: canvas,
    print: print,
    printErr: print,
    onAbort: (what) => fail('The program stopped: ' + what),
    corvShowPicture(pixels, width, height, across, down) {
      if (canvas.width !== width || canvas.height !== height || !picture) {
        canvas.width = width;
        canvas.height = height;
        picture = context.createImageData(width, height);
      }
      const newShape = (width * across) / (height * down);
      if (newShape !== shape) {
        shape = newShape;
        layOut();
      }
      picture.data.set(pixels);
      context.putImageData(picture, 0, 0);
    },
    corvFrameShown(frame) {
      state.frames = frame;
      if (frame % 35 === 1) statusLine.textContent = 'Frame ' + frame;
    },
    corvNextFrame() {
      return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    },
    corvTakeKey() {
      return keys.shift();
    },
    corvHostKey(action) {
      if (action === 1) saveScreenshot();
      else if (action === 2) toggleFullscreen();
    },
    corvKeyPassed(frame, down, name) {
      state.keyLog.push('frame ' + frame + ' ' + (down ? 'down' : 'up') + ' ' + name);
    },
    corvProgramEnded(status) {
      state.status = status;
      state.ended = true;
      statusLine.textContent = 'Ended after ' + state.frames + ' frames (exit status ' + status + '); reload to run again';
    },
  });

  function withExtension(name, extension) {
    return name.endsWith(extension) ? name : name + extension;
  }

  // The program's arguments for the address, or null when it names nothing
  // the gallery has; chosen becomes the menu's entry for it.
  let chosen = '';
  function argumentsFor(gallery) {
    const args = [];
    if (params.get('keys')) args.push('--keys', withExtension(params.get('keys'), '.keys'));
    if (params.get('frames')) args.push('--frames', params.get('frames'));
    const flic = params.get('flic');
    if (flic) {
      const entry = gallery.flics.find((f) => f.name === flic || f.file === flic);
      if (entry) chosen = 'flic=' + entry.name;
      return entry ? args.concat(['--flic', entry.file]) : null;
    }
    // A scene by its gallery name or by its configuration's; the sample
    // scene first.
    const named = (name) => (s) => s.name === name || s.file === name || s.file === name + '.cfg';
    const entry = params.get('scene')
      ? gallery.scenes.find(named(params.get('scene')))
      : gallery.scenes.find(named('demo')) || gallery.scenes[0];
    if (entry) chosen = 'scene=' + entry.name + (params.get('keys') === entry.name ? '&keys=' + entry.name : '');
    return entry ? args.concat([entry.file]) : null;
  }

  function fillMenu(gallery) {
    const add = (label, query) => {
      const option = document.createElement('option');
      option.textContent = label;
      option.value = query;
      option.selected = query === chosen;
      menu.appendChild(option);
    };
    for (const s of gallery.scenes) {
      add(s.name + (s.about ? ': ' + s.about : ''), 'scene=' + s.name);
      if (s.keys) add(s.name + ', its flight (key script)', 'scene=' + s.name + '&keys=' + s.name);
    }
    for (const f of gallery.flics) add(f.name + ' (animation)', 'flic=' + f.name);
    menu.addEventListener('change', () => {
      location.search = '?' + menu.value;
    });
  }

  fetch('scenes.json')
    .then((response) => response.json())
    .then((gallery) => {
      const args = argumentsFor(gallery);
      fillMenu(gallery);
      if (!args) {
        fail('The gallery has no such scene or animation: ' + location.search);
        return;
      }
      Module.arguments = args;
      Module.onRuntimeInitialized = () => {
        statusLine.textContent = 'Running';
        layOut();
        box.focus();
        Module.callMain(args);
      };
      const script = document.createElement('script');
      script.src = 'corvandel.js';
      script.onerror = () => fail('corvandel.js did not load');
      document.body.appendChild(script);
    })
    .catch((e) => fail('The gallery list did not load: ' + e));
  layOut();
})();
