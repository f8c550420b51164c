// The live gallery as its users work with it: `gallery --serve --demo` started as a process, its
// page opened in Debian's chromium (driven by playwright-core, which never downloads a browser),
// a stored transit title edited on the page, the pager pressed, a push sent; and the requests the
// server must refuse.
//
//   node tests/browser/serve.test.mjs BIN_DIR WORK_DIR
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';

const [bin, work] = process.argv.slice(2).map(p => path.resolve(p));
assert.ok(bin && work, 'usage: serve.test.mjs BIN_DIR WORK_DIR');
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const step = text => console.log(`serve test: ${text}`);

step('starting gallery --serve --demo');
const gallery = spawn(path.join(bin, 'gallery'),
  ['--serve', '--demo', '--out', path.join(work, 'live'), '--languages', 'en,fr',
   '--now', '2024-05-10T12:00:00Z', '--time-zone', 'Europe/Berlin', '--jobs', '2'],
  { env: { ...process.env, NIVORA_APP_GROUPS_DIR: path.join(work, 'store'),
           XDG_CACHE_HOME: path.join(work, 'cache') },
    stdio: ['ignore', 'pipe', 'pipe'] });
let log = '';
gallery.stderr.on('data', chunk => { log += chunk; });
const announced = await new Promise((resolve, reject) => {
  const lines = readline.createInterface({ input: gallery.stdout });
  lines.once('line', line => resolve(JSON.parse(line)));
  gallery.once('exit', status => reject(new Error(`gallery ended (${status}):\n${log}`)));
});
const base = announced.url.replace(/\/$/, '');
const port = new URL(base).port;
assert.equal(announced.writable, true);

// A raw request, with whatever Host and headers a caller sends.
function raw(method, target, headers = {}, body = '') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, method, path: target,
      headers: { Host: `127.0.0.1:${port}`, ...headers, 'Content-Length': Buffer.byteLength(body) } },
    response => {
      let text = '';
      response.on('data', chunk => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, text }));
      // A server that refuses a body it will not read may close before it has all of it.
      response.on('error', () => resolve({ status: response.statusCode, text }));
    });
    request.on('error', error => reject(error));
    request.end(body);
  });
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  step('refusing what a page elsewhere or a stray request may send');
  const pageHtml = (await raw('GET', '/')).text;
  const token = /"token":"([0-9a-f]+)"/.exec(pageHtml)[1];
  const json = { 'Content-Type': 'application/json' };
  // Files that are there, so that each refusal below is the server's and not a missing file: a
  // store of the gallery's own, a hidden file and a link out of the pictures.
  const out = path.join(work, 'live');
  const firstFile = folder => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isFile()) return full;
      if (entry.isDirectory()) { const found = firstFile(full); if (found) return found; }
    }
    return null;
  };
  const store = firstFile(path.join(out, '.gallery'));
  assert.ok(store, 'the gallery keeps files of its own');
  const storeTarget = '/pictures/../' + path.relative(out, store).split(path.sep).join('/');
  fs.writeFileSync(path.join(out, 'pictures', '.hidden'), 'hidden');
  fs.writeFileSync(path.join(work, 'outside.txt'), 'outside');
  fs.symlinkSync(path.join(work, 'outside.txt'), path.join(out, 'pictures', 'outside.png'));
  const refusals = [
    ['GET', '/', { Host: `rebound.example:${port}` }, '', 403],
    ['GET', '/gallery.json', { Host: 'localhost:1' }, '', 403],
    ['POST', '/api/intent', json, '{"name":"NextTransitIntent"}', 403],
    ['POST', '/api/intent', { ...json, 'X-Nivora-Token': 'f'.repeat(64) }, '{"name":"x"}', 403],
    ['POST', '/api/intent', { ...json, 'X-Nivora-Token': token, Origin: 'http://rebound.example' },
     '{"name":"NextTransitIntent"}', 403],
    ['POST', '/api/intent', { 'Content-Type': 'text/plain', 'X-Nivora-Token': token },
     '{"name":"NextTransitIntent"}', 415],
    ['POST', '/api/records', { ...json, 'X-Nivora-Token': token }, 'x'.repeat(2 * 1024 * 1024), 413],
    ['GET', storeTarget, {}, '', 404],
    ['GET', '/pictures/%2e%2e/gallery.json', {}, '', 404],
    ['GET', '/lab/../../gallery.json', {}, '', 404],
    ['GET', '/pictures/.hidden', {}, '', 404],
    ['GET', '/pictures/outside.png', {}, '', 404],
    ['GET', '/etc/passwd', {}, '', 404],
    ['PUT', '/api/records', { ...json, 'X-Nivora-Token': token }, '{}', 405],
  ];
  for (const [method, target, headers, body, status] of refusals) {
    const answer = await raw(method, target, headers, body);
    assert.equal(answer.status, status, `${method} ${target} ${JSON.stringify(headers)}: ${answer.text}`);
  }
  // Changes name a language the gallery draws: its stores are the only ones it has made.
  for (const [target, body] of [
    ['/api/push', { payload: { aps: { alert: 'x' } }, language: 'de', device: 'iphone-15' }],
    ['/api/intent', { name: 'NextTransitIntent', language: 'de' }]]) {
    const answer = await raw('POST', target, { ...json, 'X-Nivora-Token': token }, JSON.stringify(body));
    assert.equal(answer.status, 200, answer.text);
    assert.match(JSON.parse(answer.text).error, /does not draw de/, target);
  }
  // Reverting a Live Activity's inputs answers the gallery's own, as the records show them.
  const shown = JSON.parse((await raw('GET', '/api/records?language=en')).text).records
    .find(record => record.key === 'activity:moon-event').text;
  const reverted = await raw('POST', '/api/records/revert', { ...json, 'X-Nivora-Token': token },
    JSON.stringify({ key: 'activity:moon-event', language: 'en' }));
  assert.deepEqual(JSON.parse(JSON.parse(reverted.text).text), JSON.parse(shown));
  const listing = JSON.parse((await raw('GET', '/gallery.json')).text);
  assert.ok(listing.pictures.every(p => /^[0-9a-f]{64}$/.test(p.digest)), 'every picture has a digest');

  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('response', response => { if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`); });
  await page.goto(announced.url);
  await page.waitForSelector('#records section[data-record]');
  await page.evaluate(() => { window.notReloaded = true; });
  const version = async () => Number(await page.evaluate(() => document.body.dataset.version));
  const redrawn = async after => {
    await page.waitForFunction(v => Number(document.body.dataset.version) > v &&
                                   /^up to date/.test(document.getElementById('status').textContent),
                               after, { timeout: 120000 });
  };
  const digests = () => page.evaluate(() => Object.fromEntries(data.pictures.map(p => [p.id, p.digest])));

  step('editing a stored transit title: exactly the pictures that show it change, without a reload');
  const pictures = await page.evaluate(() => data.pictures);
  const title = pictures.filter(p => p.kind === 'NivoraTransitsWidget').map(p => p.model.title)
    .find(Boolean);
  assert.ok(title, 'no transit title is shown');
  const showing = pictures.filter(p => JSON.stringify(p.model).includes(`"${title}"`)).map(p => p.id);
  const before = await digests();
  const editor = page.locator('#records section[data-record="transitsWidgetData"]');
  const text = await editor.locator('textarea').inputValue();
  await editor.locator('textarea').fill(text.split(`"${title}"`).join(`"${title} (edited)"`));
  const beforeEdit = await version();
  await editor.getByRole('button', { name: 'Save' }).click();
  await redrawn(beforeEdit);
  const after = await digests();
  const changed = Object.keys(after).filter(id => after[id] !== before[id]).sort();
  assert.deepEqual(changed, [...showing].sort());
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  // The cards on screen show the new pictures.
  const shownSources = await page.$$eval('img.picture', images => images.map(i => i.getAttribute('src')));
  assert.ok(shownSources.some(src => Object.values(after).some(d => src.includes(d.slice(0, 16)))));

  step('a record the widgets cannot read is refused, inline, and nothing is stored');
  await editor.locator('textarea').fill('[{"id":"broken"}]');
  await editor.getByRole('button', { name: 'Save' }).click();
  await editor.locator('.message.error').waitFor();
  assert.match(await editor.locator('.message.error').textContent(), /WidgetTransitData/);
  const stored = JSON.parse(await page.evaluate(async () =>
    (await (await fetch('api/records')).json()).records.find(r => r.key === 'transitsWidgetData').text));
  assert.ok(stored.some(transit => transit.title === `${title} (edited)`));

  step('pressing the pager: the intent runs and the counter moves');
  const transits = page.locator('.card[data-card="widget/NivoraTransitsWidget/en/iphone-15"]');
  const pagerText = async () => JSON.parse(await transits.locator('pre').textContent()).pagerText;
  const pagerBefore = await pagerText();
  const beforePress = await version();
  await transits.locator('button.tap[data-intent="NextTransitIntent"]').click();
  await page.locator('#link-panel').getByText('The app intent ran').waitFor();
  await redrawn(beforePress);
  assert.notEqual(await pagerText(), pagerBefore);
  const counter = await page.evaluate(async () =>
    (await (await fetch('api/records')).json()).records.find(r => r.key === 'transitsWidgetPagerCounter').text);
  assert.equal(counter, '1');
  await page.locator('#link-panel').getByRole('button', { name: 'close' }).click();

  step('a deep link shows what the main app receives');
  await transits.locator('button.tap[data-url]').first().click();
  const panel = page.locator('#link-panel');
  assert.match(await panel.textContent(), /The main app opens.*widget:\/\/transits/);
  assert.match(await panel.textContent(), /query id/);
  await panel.getByRole('button', { name: 'close' }).click();

  step('sending a push: the service runs, then the expanded view, whose actions answer');
  const lab = page.locator('#push-lab');
  await lab.getByRole('button', { name: 'Send' }).click();
  const expanded = lab.locator('#push-expanded');
  await expanded.waitFor({ timeout: 120000 });
  assert.ok(await expanded.evaluate(async image => { await image.decode(); return image.naturalWidth > 0; }));
  assert.match(await lab.locator('.delivered strong').textContent(), /Full Moon in Cancer/);
  await lab.getByRole('button', { name: 'open' }).click();
  await lab.locator('#push-answer').getByText(/dismissAndForwardAction/).waitFor();
  await lab.getByRole('button', { name: 'dismiss' }).click();
  await lab.locator('#push-answer').getByText(/dismiss: dismiss$/).waitFor();

  step('changing the instant and the zone redraws the whole gallery there');
  const beforeInstant = await version();
  await page.fill('#control-zone', 'Asia/Tokyo');
  await page.locator('#control-zone').dispatchEvent('change');
  await redrawn(beforeInstant);
  assert.equal(await page.evaluate(() => data.about['time zone']), 'Asia/Tokyo');
  await page.screenshot({ path: path.join(work, 'live.png') });

  step('every control is reached with the keyboard');
  const controls = await page.evaluate(() => {
    const all = [...document.querySelectorAll('button, select, input, textarea, a[href], summary')]
      .filter(node => node.offsetParent !== null && !node.disabled && node.tabIndex >= 0);
    all.forEach((node, i) => { node.dataset.focusIndex = String(i); });
    return all.length;
  });
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const reached = new Set();
  // A date-time field takes a Tab for each of its parts.
  for (let i = 0; i < 2 * controls + 40 && reached.size < controls; ++i) {
    await page.keyboard.press('Tab');
    const index = await page.evaluate(() => document.activeElement && document.activeElement.dataset.focusIndex);
    if (index !== undefined && index !== null) reached.add(index);
  }
  const missed = await page.evaluate(seen => [...document.querySelectorAll('[data-focus-index]')]
    .filter(node => !seen.includes(node.dataset.focusIndex))
    .map(node => node.outerHTML.slice(0, 160)),
  [...reached]);
  assert.equal(reached.size, controls, `${controls - reached.size} of ${controls} controls not reached: ${missed.join('; ')}`);

  step('a phone: no sideways scroll, the header folded');
  const phone = await browser.newPage({ viewport: { width: 390, height: 844 } });
  phone.on('pageerror', error => errors.push(error.message));
  await phone.goto(announced.url);
  await phone.waitForSelector('.card');
  const [scrollWidth, header] = await phone.evaluate(() =>
    [document.documentElement.scrollWidth, document.querySelector('header').getBoundingClientRect().height]);
  assert.ok(scrollWidth <= 390, `the page is ${scrollWidth} px wide at 390`);
  assert.ok(header < 844 * 0.12, `the header takes ${header} px of 844`);
  await phone.screenshot({ path: path.join(work, 'phone.png') });
  assert.deepEqual(errors, []);
} finally {
  await browser.close();
  gallery.kill('SIGTERM');
}
const status = await new Promise(resolve => gallery.once('exit', resolve));
assert.equal(status, 0, log);
step(`passed; screenshots in ${work}`);
