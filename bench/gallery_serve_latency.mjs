// How long a change takes to reach the live gallery's page: `gallery --serve --demo` in one
// language on one device, a stored transit title edited through the page's own request, and the
// time until the gallery lists the strips that show it with new pictures (what the page swaps).
//
//   node bench/gallery_serve_latency.mjs BIN_DIR WORK_DIR [ROUNDS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';

const [bin, work, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 7);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const gallery = spawn(path.join(bin, 'gallery'),
  ['--serve', '--demo', '--out', path.join(work, 'live'), '--languages', 'en',
   '--now', '2025-01-10T09:00:00Z', '--time-zone', 'Europe/Berlin'],
  { env: { ...process.env, NIVORA_APP_GROUPS_DIR: path.join(work, 'store'),
           XDG_CACHE_HOME: path.join(work, 'cache') }, stdio: ['ignore', 'pipe', 'ignore'] });
try {
  const announced = await new Promise(resolve => {
    readline.createInterface({ input: gallery.stdout }).once('line', line => resolve(JSON.parse(line)));
  });
  const url = announced.url;
  const token = /"token":"([0-9a-f]+)"/.exec(await (await fetch(url)).text())[1];
  const records = await (await fetch(url + 'api/records')).json();
  const original = records.records.find(r => r.key === 'transitsWidgetData').text;
  const listing = async () => (await fetch(url + 'gallery.json', { cache: 'no-store' })).json();
  // A title the widget shows now.
  const title = (await listing()).pictures.filter(p => p.kind === 'NivoraTransitsWidget')
    .map(p => p.model.title).find(shown => shown && original.includes(`"${shown}"`));
  const transitDigests = async () => (await listing()).pictures
    .filter(p => p.kind === 'NivoraTransitsWidget').map(p => p.digest).join();
  const times = [];
  for (let round = 1; round <= rounds; ++round) {
    const before = await transitDigests();
    const text = original.split(`"${title}"`).join(`"${title} ${round}"`);
    const started = performance.now();
    const saved = await fetch(url + 'api/records', {
      method: 'POST', body: JSON.stringify({ key: 'transitsWidgetData', text }),
      headers: { 'Content-Type': 'application/json', 'X-Nivora-Token': token } });
    if (!saved.ok) throw new Error(`saving failed: ${saved.status}`);
    while (await transitDigests() === before) {
      if (performance.now() - started > 60000) throw new Error('the strips were not redrawn in a minute');
      await new Promise(r => setTimeout(r, 2));
    }
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`a stored transit title edited in the live gallery, its strips redrawn and listed: ` +
              `median ${median.toFixed(0)} ms, fastest ${times[0].toFixed(0)} ms, slowest ` +
              `${times[times.length - 1].toFixed(0)} ms of ${rounds} (aim: under 1000 ms)`);
} finally {
  gallery.kill('SIGTERM');
}
