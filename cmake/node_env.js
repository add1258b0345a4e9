// Under Node, the program sees the environment it was started with (the
// tests and tools are driven by KR_HOST, HOME, FONTCONFIG_FILE and the like).
if (typeof process === 'object' && process.env) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    // ENV exists only in programs that read the environment.
    if (typeof ENV === 'object') for (var name in process.env) ENV[name] = process.env[name];
  });
}

// The program's own file, whose resource archive it reads: PROGRAM beside
// PROGRAM.js when the build packed one (cmake/pack.cmake).
if (typeof process === 'object' && process.argv && process.argv[1] && /\.js$/.test(process.argv[1])) {
  var krCarrier = require('path').resolve(process.argv[1].replace(/\.js$/, ''));
  if (require('fs').existsSync(krCarrier)) Module['thisProgram'] = krCarrier;
}
