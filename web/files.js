// The game's folder on the page. The maps, sounds, help, fonts and the
// resource archive come packed with the program into /game, where the game
// runs. What the game writes there itself (game.sav, log) is kept in the
// browser's IndexedDB, mounted at /save: copied back into /game before the
// program starts, and stored again each time the game closes, renames or
// removes one of its files, so that a saved war survives a reload.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var GAME = '/game', STORE = '/save';
  ENV['FONTCONFIG_FILE'] = GAME + '/fonts/fonts.conf';
  ENV['HOME'] = '/home/web_user';
  FS.mkdirTree(GAME);
  FS.mkdirTree(STORE);
  FS.mount(IDBFS, {}, STORE);
  var own = {};  // names of the files the game wrote in its folder
  var inGame = function (path) {
    if (!path) return null;
    var full = PATH.normalize(path.charAt(0) === '/' ? path : FS.cwd() + '/' + path);
    var m = /^\/game\/([^\/]+)$/.exec(full);
    return m ? m[1] : null;
  };
  var copy = function (from, to) { FS.writeFile(to, FS.readFile(from)); };
  var pending = false;
  var store = function () {
    pending = false;
    FS.readdir(STORE).forEach(function (name) {
      if (name !== '.' && name !== '..' && !own[name]) FS.unlink(STORE + '/' + name);
    });
    Object.keys(own).forEach(function (name) {
      if (!own[name]) return;
      try { copy(GAME + '/' + name, STORE + '/' + name); } catch (e) { delete own[name]; }
    });
    Module['krStoring'] = (Module['krStoring'] || 0) + 1;
    FS.syncfs(false, function (err) {
      Module['krStoring']--;
      if (err) { console.error('kettlerain: the browser did not keep the saved files', err); return; }
      Module['krStored'] = (Module['krStored'] || 0) + 1;
      if (Module['onStored']) Module['onStored']();
    });
  };
  var later = function () {
    if (!pending) { pending = true; setTimeout(store, 0); }
  };
  // Files the packed data makes are the game's own; those the program
  // opens for writing once it runs are the player's.
  var watching = false;
  addOnPreMain(function () { watching = true; });
  var open = FS.open;
  FS.open = function (path, flags) {
    var f = typeof flags === 'string' ? FS.modeStringToFlags(flags) : flags;
    var name = watching && (f & 3) && typeof path === 'string' ? inGame(path) : null;
    var r = open.apply(this, arguments);
    if (name) own[name] = true;
    return r;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var name = watching && (stream.flags & 3) ? inGame(stream.path) : null;
    var r = close.apply(this, arguments);
    if (name) { own[name] = true; later(); }
    return r;
  };
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var a = inGame(from), b = inGame(to);
    var r = rename.apply(this, arguments);
    if (!watching) return r;
    if (a && own[a]) delete own[a];
    if (b) own[b] = true;
    if (a || b) later();
    return r;
  };
  var unlink = FS.unlink;
  FS.unlink = function (path) {
    var name = inGame(path);
    var r = unlink.apply(this, arguments);
    if (watching && name && own[name]) { delete own[name]; later(); }
    return r;
  };
  addRunDependency('kr-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('kettlerain: the browser\'s saved files could not be read', err);
    FS.readdir(STORE).forEach(function (name) {
      if (name === '.' || name === '..') return;
      try { copy(STORE + '/' + name, GAME + '/' + name); own[name] = true; } catch (e) {}
    });
    FS.chdir(GAME);
    removeRunDependency('kr-store');
  });
});
