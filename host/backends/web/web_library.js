// The page side of the web backend: each host window is a canvas in a
// frame of its own, placed on the page's screen element; DOM events go into
// a queue the program takes with kr_web_take; kr_web_wait gives the page
// back to the browser until an event arrives or the time is up.
//
// Positions and sizes cross this boundary in the program's pixels; each of
// those is `scale` device pixels, so a window stays sharp at any
// device-pixel ratio.

mergeInto(LibraryManager.library, {
  $KR: {
    screen: null,
    scale: 1,
    wins: {},       // id -> {frame, canvas, caption, title, ctx, owner, order}
    order: [],      // ids, back to front
    events: [],     // [type, id, a, b, c, d]
    wake: null,     // resumes the program waiting in kr_web_wait
    waiting: 0,     // what the program waits for: -1 input, else milliseconds
    timer: 0,
    firstFrame: 0,  // performance.now() of the first picture shown
    audio: null,
    source: null,
    clipboard: '',
    css: function (n) { return (n * KR.scale / (window.devicePixelRatio || 1)) + 'px'; },
    mods: function (e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
             (e.getModifierState && e.getModifierState('CapsLock') ? 8 : 0);
    },
    post: function (type, id, a, b, c, d) {
      KR.events.push([type, id, a | 0, b | 0, c | 0, d | 0]);
      if (KR.wake) {
        var w = KR.wake;
        KR.wake = null;
        if (KR.timer) clearTimeout(KR.timer);
        KR.timer = 0;
        w();
      }
    },
    // The first click or key lets the page play sound.
    unlock: function () {
      if (!KR.audio) {
        var A = window.AudioContext || window.webkitAudioContext;
        if (!A) return;
        try { KR.audio = new A(); } catch (e) { return; }
      }
      if (KR.audio.state === 'suspended') KR.audio.resume();
    },
    // Client position of a pointer event, in program pixels of the canvas.
    at: function (canvas, e) {
      var r = canvas.getBoundingClientRect();
      var x = r.width > 0 ? Math.floor((e.clientX - r.left) * canvas.width / r.width) : 0;
      var y = r.height > 0 ? Math.floor((e.clientY - r.top) * canvas.height / r.height) : 0;
      return [x, y];
    },
    // Stacking: the order list back to front, every window kept behind the
    // windows it owns.
    restack: function () {
      var placed = {}, list = [];
      var put = function (id, depth) {
        if (placed[id] || depth > 64) return;
        placed[id] = true;
        list.push(id);
        KR.order.forEach(function (o) { if (KR.wins[o].owner === id) put(o, depth + 1); });
      };
      KR.order.forEach(function (id) {
        var w = KR.wins[id];
        if (!w.owner || !KR.wins[w.owner]) put(id, 0);
      });
      KR.order.forEach(function (id) { put(id, 0); });  // owners in a ring
      list.forEach(function (id, i) {
        var w = KR.wins[id];
        w.frame.style.zIndex = String(10 + i + ((w.style & 0x20) ? 100000 : 0));
      });
    },
    raise: function (id) {
      var i = KR.order.indexOf(id);
      if (i >= 0) KR.order.splice(i, 1);
      KR.order.push(id);
      KR.restack();
    },
    key: function (e) {
      var c = e.code || '';
      var m;
      if ((m = /^Key([A-Z])$/.exec(c))) return m[1].charCodeAt(0);
      if ((m = /^Digit([0-9])$/.exec(c))) return m[1].charCodeAt(0);
      if ((m = /^F([0-9]+)$/.exec(c)) && +m[1] >= 1 && +m[1] <= 12) return 111 + +m[1];
      if ((m = /^Numpad([0-9])$/.exec(c))) return -(0x60 + +m[1]);  // with its digit
      var t = {
        Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8, Tab: 9, Space: 32,
        PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38,
        ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
        ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18,
        Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD, Period: 0xBE, Slash: 0xBF,
        Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD, Quote: 0xDE
      };
      if (t[c]) return t[c];
      // A Latin-1 key of another layout types its own character.
      if (e.key && e.key.length === 1) {
        var ch = e.key.charCodeAt(0);
        if (ch >= 0xA0 && ch <= 0xFF) return 0x10000 | ch;
      }
      return 0;
    }
  },

  kr_web_start__deps: ['$KR'],
  kr_web_start: function () {
    if (typeof document === 'undefined') return 0;  // not in a page
    var screen = (Module['krScreen'] && Module['krScreen']()) || document.getElementById('kr-screen');
    if (!screen) {
      screen = document.createElement('div');
      screen.id = 'kr-screen';
      document.body.appendChild(screen);
    }
    KR.screen = screen;
    // For the page and its tests: whether the program waits for input with
    // nothing left to do, and when it first showed a picture.
    Module['krIdle'] = function () { return !!KR.wake && KR.waiting < 0 && !KR.events.length; };
    Module['krFirstFrame'] = function () { return KR.firstFrame; };
    var keyed = function (down) {
      return function (e) {
        var k = KR.key(e);
        if (!k || e.code === 'F11' || e.code === 'F12') return;
        e.preventDefault();
        KR.unlock();
        KR.post(down ? 4 : 5, 0, k, KR.mods(e), e.repeat ? 1 : 0, 0);
      };
    };
    document.addEventListener('keydown', keyed(true));
    document.addEventListener('keyup', keyed(false));
    window.addEventListener('resize', function () { KR.post(9, 0, 0, 0, 0, 0); });
    window.addEventListener('blur', function () { KR.post(10, 0, 0, 0, 0, 0); });
    return 1;
  },

  kr_web_screen__deps: ['$KR'],
  kr_web_screen: function (pw, ph, pdpr) {
    var r = KR.screen.getBoundingClientRect();
    var dpr = window.devicePixelRatio || 1;
    setValue(pw, Math.round((r.width || window.innerWidth) * dpr), 'i32');
    setValue(ph, Math.round((r.height || window.innerHeight) * dpr), 'i32');
    setValue(pdpr, Math.round(dpr * 96), 'i32');
  },

  kr_web_set_scale__deps: ['$KR'],
  kr_web_set_scale: function (n) { KR.scale = n; },

  kr_web_window_create__deps: ['$KR', 'kr_web_window_title'],
  kr_web_window_create: function (id, style, title) {
    id = id >>> 0;
    var frame = document.createElement('div');
    frame.className = 'kr-window';
    frame.style.cssText = 'position:absolute;display:none;box-sizing:border-box;background:#c0c0c0;' +
      'border:1px solid #404040;outline:none;user-select:none;touch-action:none;';
    var canvas = document.createElement('canvas');
    canvas.className = 'kr-canvas';
    canvas.dataset.window = String(id);
    canvas.style.cssText = 'position:absolute;image-rendering:pixelated;image-rendering:crisp-edges;touch-action:none;';
    var caption = null, text = null;
    if (style & 1) {
      caption = document.createElement('div');
      caption.className = 'kr-caption';
      caption.style.cssText = 'position:absolute;overflow:hidden;white-space:nowrap;background:#203880;color:#fff;' +
        'font:12px sans-serif;cursor:default;display:flex;align-items:center;';
      text = document.createElement('span');
      text.style.cssText = 'flex:1;padding-left:4px;overflow:hidden;';
      caption.appendChild(text);
      if (style & 2) {
        var close = document.createElement('span');
        close.className = 'kr-close';
        close.textContent = '\u00d7';
        close.style.cssText = 'padding:0 6px;cursor:pointer;';
        close.addEventListener('pointerdown', function (e) { e.stopPropagation(); });
        close.addEventListener('click', function (e) { e.stopPropagation(); KR.post(7, id, 0, 0, 0, 0); });
        caption.appendChild(close);
      }
      frame.appendChild(caption);
      // Dragging the caption moves the window.
      caption.addEventListener('pointerdown', function (e) {
        if (e.button !== 0) return;
        KR.unlock();
        KR.post(8, id, 0, 0, 0, 0);
        var w = KR.wins[id], sx = e.clientX, sy = e.clientY, fx = w.fx, fy = w.fy;
        var unit = KR.scale / (window.devicePixelRatio || 1);
        caption.setPointerCapture(e.pointerId);
        var move = function (m) {
          var nx = fx + Math.round((m.clientX - sx) / unit), ny = fy + Math.round((m.clientY - sy) / unit);
          KR.post(11, id, nx, ny, 0, 0);
        };
        var up = function () {
          caption.removeEventListener('pointermove', move);
          caption.removeEventListener('pointerup', up);
          caption.removeEventListener('pointercancel', up);
        };
        caption.addEventListener('pointermove', move);
        caption.addEventListener('pointerup', up);
        caption.addEventListener('pointercancel', up);
        e.preventDefault();
      });
    }
    frame.appendChild(canvas);
    frame.addEventListener('pointerdown', function () { KR.post(8, id, 0, 0, 0, 0); });
    // Mouse input on the client area; the pointer is held by the canvas
    // while a button is down, so its release is seen wherever it happens.
    var held = 0;
    canvas.addEventListener('pointerdown', function (e) {
      if (e.button > 2) return;
      KR.unlock();
      var p = KR.at(canvas, e);
      if (!held) canvas.setPointerCapture(e.pointerId);
      held |= 1 << e.button;
      KR.post(2, id, p[0], p[1], e.button, KR.mods(e));
      e.preventDefault();
    });
    canvas.addEventListener('pointerup', function (e) {
      if (e.button > 2) return;
      var p = KR.at(canvas, e);
      held &= ~(1 << e.button);
      if (!held && canvas.hasPointerCapture(e.pointerId)) canvas.releasePointerCapture(e.pointerId);
      KR.post(3, id, p[0], p[1], e.button, KR.mods(e));
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', function (e) {
      var p = KR.at(canvas, e);
      KR.post(1, id, p[0], p[1], e.buttons, KR.mods(e));
    });
    canvas.addEventListener('pointercancel', function () { held = 0; });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    canvas.addEventListener('wheel', function (e) {
      e.preventDefault();
      var dy = e.deltaY;
      if (dy) KR.post(6, id, dy < 0 ? -1 : 1, KR.mods(e), 0, 0);
    }, {passive: false});
    KR.wins[id] = {frame: frame, canvas: canvas, caption: caption, text: text, ctx: canvas.getContext('2d'),
                   owner: 0, style: style, fx: 0, fy: 0};
    KR.order.unshift(id);
    _kr_web_window_title(id, title);
    KR.screen.appendChild(frame);
    KR.restack();
  },

  kr_web_window_destroy__deps: ['$KR'],
  kr_web_window_destroy: function (id) {
    id = id >>> 0;
    var w = KR.wins[id];
    if (!w) return;
    w.frame.remove();
    delete KR.wins[id];
    var i = KR.order.indexOf(id);
    if (i >= 0) KR.order.splice(i, 1);
  },

  kr_web_window_title__deps: ['$KR'],
  kr_web_window_title: function (id, title) {
    var w = KR.wins[id >>> 0];
    if (!w) return;
    var t = UTF8ToString(title);
    w.frame.title = '';
    w.frame.dataset.title = t;
    if (w.text) w.text.textContent = t;
  },

  kr_web_window_place__deps: ['$KR'],
  kr_web_window_place: function (id, fx, fy, fw, fh, cx, cy, cw, ch) {
    var w = KR.wins[id >>> 0];
    if (!w) return;
    w.fx = fx;
    w.fy = fy;
    var s = w.frame.style;
    s.left = KR.css(fx);
    s.top = KR.css(fy);
    s.width = KR.css(fw);
    s.height = KR.css(fh);
    s.borderWidth = (fw > cw) ? '1px' : '0';
    var c = w.canvas;
    if (c.width !== cw || c.height !== ch) {
      c.width = cw;
      c.height = ch;
    }
    // Inside the frame's 1px border.
    var b = (fw > cw) ? 1 : 0;
    c.style.left = 'calc(' + KR.css(cx - fx) + ' - ' + b + 'px)';
    c.style.top = 'calc(' + KR.css(cy - fy) + ' - ' + b + 'px)';
    c.style.width = KR.css(cw);
    c.style.height = KR.css(ch);
    if (w.caption) {
      var cs = w.caption.style;
      cs.left = 'calc(' + KR.css(cx - fx) + ' - ' + b + 'px)';
      cs.width = KR.css(cw);
      cs.top = '0';
      cs.height = 'calc(' + KR.css(cy - fy) + ' - ' + b + 'px)';
    }
  },

  kr_web_window_show__deps: ['$KR'],
  kr_web_window_show: function (id, shown, owner) {
    id = id >>> 0;
    var w = KR.wins[id];
    if (!w) return;
    w.owner = owner >>> 0;
    w.frame.style.display = shown ? 'block' : 'none';
    w.canvas.dataset.visible = shown ? '1' : '0';
    if (shown) KR.raise(id);
  },

  kr_web_window_raise__deps: ['$KR'],
  kr_web_window_raise: function (id) { KR.raise(id >>> 0); },

  // Puts w x h RGBA pixels at (x, y) of the window's canvas.
  kr_web_put__deps: ['$KR'],
  kr_web_put: function (id, pixels, x, y, w, h) {
    var win = KR.wins[id >>> 0];
    if (!win || w < 1 || h < 1) return;
    var data = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    win.ctx.putImageData(new ImageData(data, w, h), x, y);
    if (!KR.firstFrame) KR.firstFrame = performance.now();
  },

  kr_web_take__deps: ['$KR'],
  kr_web_take: function (out, max) {
    var n = Math.min(max, KR.events.length);
    for (var i = 0; i < n; i++) {
      var e = KR.events[i];
      for (var j = 0; j < 6; j++) HEAP32[(out >> 2) + i * 6 + j] = e[j];
    }
    KR.events.splice(0, n);
    return n;
  },

  // Gives the page back to the browser until an event arrives or ms have
  // passed (-1: until an event). Events already queued end it at once, yet
  // still let the browser run for a moment.
  kr_web_wait__deps: ['$KR'],
  kr_web_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = function () { wakeUp(0); };
      if (KR.events.length || ms === 0) {
        setTimeout(done, 0);
        return;
      }
      KR.wake = done;
      KR.waiting = ms;
      if (ms > 0) KR.timer = setTimeout(function () { KR.timer = 0; KR.wake = null; done(); }, ms);
    });
  },

  kr_web_sound_play__deps: ['$KR'],
  kr_web_sound_play: function (samples, bytes, rate, channels, bits) {
    if (!KR.audio) return 0;
    var a = KR.audio;
    var frames = Math.floor(bytes / (channels * bits / 8));
    if (frames < 1) return 1;
    var buf;
    try { buf = a.createBuffer(channels, frames, rate); } catch (e) { return 0; }
    for (var c = 0; c < channels; c++) {
      var out = buf.getChannelData(c);
      for (var i = 0; i < frames; i++) {
        var k = i * channels + c;
        out[i] = bits === 8 ? (HEAPU8[samples + k] - 128) / 128 : HEAP16[(samples >> 1) + k] / 32768;
      }
    }
    if (KR.source) { try { KR.source.stop(); } catch (e) {} }
    var src = a.createBufferSource();
    src.buffer = buf;
    src.connect(a.destination);
    src.start();
    KR.source = src;
    return 1;
  },

  kr_web_sound_stop__deps: ['$KR'],
  kr_web_sound_stop: function () {
    if (KR.source) { try { KR.source.stop(); } catch (e) {} }
    KR.source = null;
  },

  kr_web_beep__deps: ['$KR'],
  kr_web_beep: function () {
    var a = KR.audio;
    if (!a) return;
    var o = a.createOscillator(), g = a.createGain(), t = a.currentTime;
    o.frequency.value = 880;
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(0.27, t + 0.014);
    g.gain.setValueAtTime(0.27, t + 0.111);
    g.gain.linearRampToValueAtTime(0, t + 0.125);
    o.connect(g);
    g.connect(a.destination);
    o.start(t);
    o.stop(t + 0.125);
  },

  kr_web_clipboard_write__deps: ['$KR'],
  kr_web_clipboard_write: function (text) {
    var t = UTF8ToString(text);
    KR.clipboard = t;
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function () {});
    } catch (e) {}
  },

  // The clipboard's text into a buffer the program frees; the page's own
  // copy when the browser does not let the page read it.
  kr_web_clipboard_read__deps: ['$KR', 'malloc'],
  kr_web_clipboard_read: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      var finish = function (t) {
        if (typeof t !== 'string') t = KR.clipboard;
        var n = lengthBytesUTF8(t) + 1, p = _malloc(n);
        if (p) stringToUTF8(t, p, n);
        wakeUp(p);
      };
      var read = null;
      try {
        if (navigator.clipboard && navigator.clipboard.readText && document.hasFocus()) read = navigator.clipboard.readText();
      } catch (e) {}
      if (!read) { setTimeout(function () { finish(null); }, 0); return; }
      var settled = false;
      var once = function (t) { if (!settled) { settled = true; finish(t); } };
      read.then(once, function () { once(null); });
      setTimeout(function () { once(null); }, 250);
    });
  },

  // The help file in a window of the page: "#keyword Title" starts a topic,
  // lines run together into paragraphs, an empty line ends one, "- " starts
  // an item of a list, and ";" a comment. Opens at the keyword's topic.
  kr_web_help_show__deps: ['$KR'],
  kr_web_help_show: function (text, keyword) {
    var src = UTF8ToString(text), want = UTF8ToString(keyword);
    var topics = [], cur = null, para = null;
    src.split(/\r?\n/).forEach(function (line) {
      if (line.charAt(0) === ';' && !cur) return;
      var m = /^#(\S+)\s*(.*)$/.exec(line);
      if (m) {
        cur = {key: m[1], title: m[2] || m[1], blocks: []};
        topics.push(cur);
        para = null;
        return;
      }
      if (!cur || line.charAt(0) === ';') return;
      if (/^\s*$/.test(line)) { para = null; return; }
      if (line.indexOf('- ') === 0) {
        para = {item: true, text: line.slice(2)};
        cur.blocks.push(para);
      } else if (para) {
        para.text += ' ' + line.trim();
      } else {
        para = {item: false, text: line.trim()};
        cur.blocks.push(para);
      }
    });
    var old = document.getElementById('kr-help');
    if (old) old.remove();
    var d = document.createElement('div');
    d.id = 'kr-help';
    d.setAttribute('role', 'dialog');
    d.style.cssText = 'position:fixed;right:16px;top:16px;width:min(480px,90vw);height:min(560px,80vh);' +
      'z-index:200000;background:#fff;color:#000;border:1px solid #404040;display:flex;flex-direction:column;' +
      'font:14px sans-serif;box-shadow:0 4px 16px rgba(0,0,0,.4);';
    var bar = document.createElement('div');
    bar.style.cssText = 'background:#203880;color:#fff;padding:3px 6px;display:flex;gap:8px;';
    var name = document.createElement('span');
    name.style.flex = '1';
    var body = document.createElement('div');
    body.style.cssText = 'flex:1;overflow:auto;padding:8px 12px;line-height:1.4;';
    var button = function (label, fn) {
      var b = document.createElement('span');
      b.textContent = label;
      b.style.cssText = 'cursor:pointer;padding:0 4px;';
      b.addEventListener('click', fn);
      bar.appendChild(b);
      return b;
    };
    var show = function (i) {
      body.textContent = '';
      if (i < 0) {
        name.textContent = 'Contents';
        var ul = document.createElement('ul');
        topics.forEach(function (t, k) {
          var li = document.createElement('li'), a = document.createElement('a');
          a.href = '#';
          a.textContent = t.title;
          a.addEventListener('click', function (e) { e.preventDefault(); show(k); });
          li.appendChild(a);
          ul.appendChild(li);
        });
        body.appendChild(ul);
        d.dataset.topic = '';
        return;
      }
      var t = topics[i];
      name.textContent = t.title;
      d.dataset.topic = t.key;
      var h = document.createElement('h3');
      h.textContent = t.title;
      body.appendChild(h);
      var list = null;
      t.blocks.forEach(function (b) {
        if (b.item) {
          if (!list) { list = document.createElement('ul'); body.appendChild(list); }
          var li = document.createElement('li');
          li.textContent = b.text;
          list.appendChild(li);
        } else {
          list = null;
          var p = document.createElement('p');
          p.textContent = b.text;
          body.appendChild(p);
        }
      });
      d.dataset.index = String(i);
    };
    bar.appendChild(name);
    button('Contents', function () { show(-1); });
    button('Next', function () { var i = +(d.dataset.index || 0); if (i + 1 < topics.length) show(i + 1); });
    button('\u00d7', function () { d.remove(); });
    d.appendChild(bar);
    d.appendChild(body);
    document.body.appendChild(d);
    var at = 0;
    topics.forEach(function (t, k) { if (t.key === want) at = k; });
    show(topics.length ? at : -1);
  },

  // Saved files go to the browser's store: the folder mounted on IndexedDB
  // is written back, and the page learns when that is done.
  kr_web_sync__deps: ['$KR'],
  kr_web_sync: function () {
    if (typeof FS === 'undefined' || !FS.syncfs) return;
    KR.syncing = (KR.syncing || 0) + 1;
    FS.syncfs(false, function (err) {
      KR.syncing--;
      if (err) console.error('kettlerain: saving to the browser store failed', err);
      else if (Module['onSynced']) Module['onSynced']();
    });
  }
});
