// The gallery as its users see it: drawn by the real programs, reused when nothing changed,
// compared with an earlier gallery, and its pages opened in Debian's chromium (driven by
// playwright-core, which uses the system's browser and never downloads one).
//
//   node tests/browser/gallery.test.mjs BIN_DIR WORK_DIR
//
// Screenshots of both pages are left in WORK_DIR for a person to look at.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [bin, work] = process.argv.slice(2).map(p => path.resolve(p));
assert.ok(bin && work, 'usage: gallery.test.mjs BIN_DIR WORK_DIR');
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const store = path.join(work, 'store');
const env = { ...process.env, NIVORA_APP_GROUPS_DIR: store };
const step = text => console.log(`gallery test: ${text}`);

function run(program, args, { status = 0 } = {}) {
  const ran = spawnSync(path.join(bin, program), args, { env, encoding: 'utf8' });
  assert.equal(ran.status, status, `${program} ${args.join(' ')}\n${ran.stderr}`);
  return ran.stdout;
}
const options = ['--languages', 'en,fr', '--now', '2024-05-10T12:00:00Z',
                 '--time-zone', 'Europe/Berlin', '--jobs', '2'];
const gallery = (out, more = [], expect = {}) =>
  JSON.parse(run('gallery', ['--out', out, ...options, ...more], expect));

step('seeding the store the way the main app would');
run('appgroup', ['seed-demo', '--from', '2024-05-08', '--days', '14', '--time-zone',
                 'Europe/Berlin', '--language', 'en']);

step('drawing the gallery');
const a = path.join(work, 'a');
const first = gallery(a);
assert.deepEqual(first.failed, []);
assert.ok(first.pictures > 100, `only ${first.pictures} pictures`);
const manifest = JSON.parse(fs.readFileSync(path.join(a, 'gallery.json'), 'utf8'));
const sections = new Set(manifest.pictures.map(p => p.section));
assert.deepEqual([...sections].sort(), ['activity', 'notification', 'toolkit', 'widget']);

step('drawing it again: everything is reused, and nothing changed');
const again = gallery(a, ['--compare', a]);
assert.equal(again.drawn, 0);
assert.equal(again.pictures, first.pictures);
assert.deepEqual(again.compare.changed, []);

step('changing one stored string: exactly the pictures that show it change');
const stored = JSON.parse(run('appgroup', ['read', 'widgets', 'transitsWidgetData']));
const transits = JSON.parse(stored.value);
const shown = manifest.pictures.filter(p => p.kind === 'NivoraTransitsWidget')
  .map(p => p.model.title);
const title = shown.find(t => t && transits.some(x => x.title === t));
assert.ok(title, 'no transit title is shown in the gallery');
for (const transit of transits) if (transit.title === title) transit.title = title + ' (new)';
fs.writeFileSync(path.join(work, 'transits.json'), JSON.stringify(transits));
run('appgroup', ['write', 'widgets', 'transitsWidgetData', '--data',
                 '@' + path.join(work, 'transits.json')]);
const b = path.join(work, 'b');
const changed = gallery(b, ['--compare', a], { status: 1 });
const showing = manifest.pictures.filter(p => JSON.stringify(p.model).includes(`"${title}"`))
  .map(p => p.id).sort();
assert.ok(showing.length > 0);
assert.deepEqual([...changed.compare.changed].sort(), showing);
assert.deepEqual(changed.compare.added, []);
assert.deepEqual(changed.compare.removed, []);

step('opening the pages in chromium');
const server = http.createServer((request, response) => {
  const file = path.join(work, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (!file.startsWith(work + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  const type = file.endsWith('.html') ? 'text/html' : file.endsWith('.png') ? 'image/png'
                                                                          : 'application/json';
  response.writeHead(200, { 'content-type': type }).end(fs.readFileSync(file));
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
                                        args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(`${base}/a/index.html`);
  // Every picture shown has loaded, at its natural size: points times the scale.
  const sizes = async () => page.$$eval('img.picture', images => Promise.all(images.map(
    async image => { await image.decode(); return { id: image.dataset.id,
      natural: [image.naturalWidth, image.naturalHeight], shown: [image.width, image.height] }; })));
  const pictures = await sizes();
  // A card for each kind, language and device; its view chooses the family.
  const cardOf = p => [p.section, p.kind, p.language, p.device].join('/');
  assert.equal(pictures.length, new Set(manifest.pictures.map(cardOf)).size);
  const byId = new Map(manifest.pictures.map(p => [p.id, p]));
  for (const { id, natural, shown: drawn } of pictures) {
    const picture = byId.get(id);
    // Widgets and activities at the gallery's scale, whole screens at the phone's (3).
    const scale = picture.section === 'widget' || picture.section === 'activity' ? 2 : 3;
    assert.deepEqual(natural, [Math.round(picture.width * scale), Math.round(picture.height * scale)], id);
    assert.deepEqual(drawn, [Math.round(picture.width), Math.round(picture.height)], id);
  }

  // Filters change what is shown.
  const visible = () => page.$$eval('.card', cards => cards.filter(c => !c.hidden)
    .map(c => c.dataset.language));
  const all = await visible();
  await page.selectOption('#filter-language', 'fr');
  const french = await visible();
  assert.ok(french.length > 0 && french.length < all.length);
  assert.ok(french.every(language => language === 'fr' || language === '' || language === '-'));
  await page.selectOption('#filter-section', 'widget');
  assert.ok((await visible()).length < french.length);
  await page.selectOption('#filter-section', '');
  await page.selectOption('#filter-language', '');

  // A card shows the family chosen in its view; the slider steps through that strip's entries.
  const card = page.locator('.card[data-card="widget/NivoraCalendarWidget/en/iphone-15"]');
  await card.locator('select.family').selectOption('systemMedium');
  assert.match(await card.locator('img.picture').getAttribute('alt'),
               /^Moon Calendar, medium, English, iPhone 15, \w{3} \d{1,2} May, \d\d:\d\d$/);
  const before = await card.locator('img.picture').getAttribute('src');
  const label = await card.locator('.moment').textContent();
  await card.locator('.slider').evaluate(slider => {
    slider.value = 2;
    slider.dispatchEvent(new Event('input'));
  });
  assert.notEqual(await card.locator('img.picture').getAttribute('src'), before);
  assert.notEqual(await card.locator('.moment').textContent(), label);
  // Times are the zone's, as people write them.
  assert.match(await card.locator('.moment').textContent(), /^3\/\d+ · \w{3} \d{1,2} May, \d\d:\d\d$/);
  assert.match(await card.locator('.slider').getAttribute('aria-valuetext'), /^3 of \d+, /);

  // Tap targets carry their link and are outlined on hover.
  const tap = card.locator('.tap').first();
  assert.match(await tap.getAttribute('title'), /^widget:\/\//);
  await card.locator('.frame').hover();
  assert.notEqual(await tap.evaluate(t => getComputedStyle(t).outlineColor), 'rgba(0, 0, 0, 0)');
  await page.screenshot({ path: path.join(work, 'gallery.png') });

  // The compared gallery links to its comparison and marks the cards whose pictures changed.
  await page.goto(`${base}/b/index.html`);
  assert.equal(await page.locator('#filters a[href="compare.html"]').count(), 1);
  const marked = new Set(showing.map(id => cardOf(manifest.pictures.find(p => p.id === id))));
  assert.equal(await page.locator('.card.changed').count(), marked.size);
  await page.check('#filter-changed');
  assert.equal((await visible()).length, marked.size);

  // The comparison page shows the changed pictures with reference, current and difference, and
  // blinks between the two or lays one over the other.
  await page.goto(`${base}/b/compare.html`);
  const rows = page.locator('section[data-list="changed"] .card');
  assert.equal(await rows.count(), showing.length);
  const images = await rows.first().locator('img').evaluateAll(list => Promise.all(list.map(
    async image => { await image.decode(); return image.naturalWidth; })));
  assert.equal(images.length, 3);
  assert.ok(images.every(width => width > 0));
  await rows.first().getByRole('button', { name: 'onion skin' }).click();
  assert.equal(await rows.first().locator('.overlay img').count(), 2);
  await rows.first().getByRole('button', { name: 'blink' }).click();
  const blinking = rows.first().locator('figure img');
  const first = await blinking.getAttribute('src');
  await page.waitForFunction(([selector, was]) =>
    document.querySelector(selector).getAttribute('src') !== was,
    [`section[data-list="changed"] .card figure img`, first]);
  await page.screenshot({ path: path.join(work, 'compare.png') });

  // Offline, from the file system, the page works the same.
  await page.goto('file://' + path.join(a, 'index.html'));
  assert.equal((await sizes()).length, pictures.length);
  assert.deepEqual(errors, []);
} finally {
  await browser.close();
  server.close();
}
step('accepting the change: the reference becomes this gallery, and nothing differs then');
const accepted = path.join(work, 'accepted');
fs.cpSync(a, accepted, { recursive: true });
const took = gallery(b, ['--compare', accepted, '--accept']);
assert.equal(took.accepted, accepted);
assert.deepEqual([...took.compare.changed].sort(), showing);
assert.deepEqual(gallery(b, ['--compare', accepted]).compare.changed, []);

step(`passed; screenshots in ${work}`);
