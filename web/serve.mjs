// Serves a site folder on 127.0.0.1 (a free port unless one is given) and
// prints its address.
//
//   node web/serve.mjs SITE [PORT]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves the files of each root; a request names a file of the first root
// that has it, and nothing outside them. Resolves to {url, close}.
export function serve(roots, port = 0) {
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400);
      res.end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    for (const root of roots) {
      const top = path.resolve(root);
      const file = path.resolve(top, '.' + path.posix.normalize(name));
      if (!file.startsWith(top + path.sep)) break;
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream',
                             'cache-control': 'no-store' });
        fs.createReadStream(file).pipe(res);
        return;
      }
    }
    res.writeHead(404);
    res.end();
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(),
    }));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [site, port] = process.argv.slice(2);
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error('usage: node web/serve.mjs SITE [PORT]   (SITE holds index.html)');
    process.exit(2);
  }
  const { url } = await serve([site], port ? Number(port) : 0);
  console.log(`Kettlerain is served at ${url}  (Control+C stops it)`);
}
