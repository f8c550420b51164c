// The README's examples, run as a reader follows them: every ```sh block in order, in one
// throw-away folder and store, with the programs of BIN_DIR first on PATH and `resources/` beside
// them as in the source tree. Pictures at https://example.com/ are a 1024x1024 PNG served from the
// loopback, so no example depends on the network. Lines that run make are left out (this runs
// inside `make test`, on the tree make built), and `build/release/bin` stands for BIN_DIR. A
// block that starts the live gallery runs until it announces its page, then gets Ctrl-C, as a
// reader would press it.
//
// What the README says a command prints is checked: a comment `# {…}` (or `# …` lines that
// together are one JSON object) in a block is a claim, and the block must print a JSON line that
// holds every member it names with the value it shows. A claim that elides (…) is a sketch and is
// not checked here.
//
//   node tests/readme_examples.test.mjs BIN_DIR
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const bin = path.resolve(process.argv[2] || '');
assert.ok(fs.existsSync(path.join(bin, 'gallery')), 'usage: readme_examples.test.mjs BIN_DIR');
const readme = fs.readFileSync(new URL('../README.md', import.meta.url), 'utf8');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'readme-examples-'));
const run = path.join(work, 'run');
fs.mkdirSync(run);
fs.mkdirSync(path.join(work, 'tmp'));
fs.symlinkSync(path.join(bin, 'resources'), path.join(run, 'resources'));
// --open must not open a browser here: xdg-open only notes what it was asked to open.
fs.mkdirSync(path.join(work, 'fake'));
fs.writeFileSync(path.join(work, 'fake', 'xdg-open'), `#!/bin/sh\necho "$@" >"${work}/opened"\n`,
                 { mode: 0o755 });
const env = { ...process.env, NIVORA_APP_GROUPS_DIR: path.join(work, 'groups'),
              TMPDIR: path.join(work, 'tmp'), XDG_CACHE_HOME: path.join(work, 'cache'),
              PATH: `${path.join(work, 'fake')}:${bin}:${process.env.PATH}` };
const failures = [];
const fail = text => { failures.push(text); console.log(`FAIL: ${text}`); };

// The README's pictures, from the loopback.
const server = spawn(path.join(bin, 'picture_server'), ['--png-size', '1024x1024'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const picture = await new Promise(resolve =>
  readline.createInterface({ input: server.stdout }).once('line', resolve));

// The blocks, with the line each starts on.
const blocks = [];
const lines = readme.split('\n');
for (let i = 0; i < lines.length; ++i) {
  if (lines[i] !== '```sh') continue;
  const start = i + 1;
  while (++i < lines.length && !lines[i].startsWith('```'));
  blocks.push({ line: start + 1, text: lines.slice(start, i).join('\n') });
}
assert.ok(blocks.length >= 10, `only ${blocks.length} sh blocks in the README`);

// The claims of a block: JSON objects in its comments.
function claims(text) {
  const found = [];
  let pending = null;
  const take = candidate => {
    const cleaned = candidate.replace(/\s*\(one line\)\s*$/, '').trim();
    const open = cleaned.indexOf('{');
    const close = cleaned.lastIndexOf('}');
    if (open !== 0 || close < 0 || cleaned.includes('…')) return false;
    try { found.push(JSON.parse(cleaned.slice(0, close + 1))); return true; } catch { return false; }
  };
  for (const line of text.split('\n')) {
    const comment = /(?:^|\s)# (.*)$/.exec(line);
    const own = /^\s*#/.test(line);
    if (!comment) { pending = null; continue; }
    if (own && pending !== null && !comment[1].trim().startsWith('{')) {
      pending += comment[1].trim();
      if (take(pending)) pending = null;
      continue;
    }
    if (comment[1].trim().startsWith('{') && !take(comment[1])) pending = own ? comment[1].trim() : null;
  }
  return found;
}

// Whether `value` holds every member `claim` names, as the claim shows it.
function holds(value, claim) {
  if (claim !== null && typeof claim === 'object' && !Array.isArray(claim)) {
    return value !== null && typeof value === 'object' &&
      Object.entries(claim).every(([key, member]) => key in value && holds(value[key], member));
  }
  return JSON.stringify(value) === JSON.stringify(claim);
}

const outputs = [];
let checked = 0;
for (const block of blocks) {
  const script = block.text.split('\n').filter(line => !/^make /.test(line)).join('\n')
    .replaceAll(/https:\/\/example\.com\/[A-Za-z0-9._/-]*/g, picture)
    .replaceAll('$PWD/build/release/bin', bin);
  let output;
  if (script.includes('--serve')) {
    // The live gallery: it serves until Ctrl-C.
    const child = spawn('bash', ['-e', '-o', 'pipefail', '-c', script],
                        { cwd: run, env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let err = '';
    child.stderr.on('data', chunk => { err += chunk; });
    let out = '';
    const announced = await new Promise(resolve => {
      child.stdout.on('data', chunk => { out += chunk; if (out.includes('"url"')) resolve(true); });
      child.once('exit', () => resolve(false));
    });
    // With --open, the page is opened first.
    for (let i = 0; announced && script.includes('--open') && i < 200 &&
         !fs.existsSync(path.join(work, 'opened')); ++i) {
      await new Promise(resolve => setTimeout(resolve, 50));
    }
    if (announced) process.kill(-child.pid, 'SIGINT');
    const status = child.exitCode ?? await new Promise(resolve => child.once('exit', resolve));
    if (!announced || status !== 0) {
      fail(`README line ${block.line}: the live gallery ended with ${status}: ${err.slice(-400)}`);
    }
    output = out;
  } else {
    const ran = spawnSync('bash', ['-e', '-o', 'pipefail', '-c', script],
                          { cwd: run, env, encoding: 'utf8', timeout: 600000 });
    if (ran.status !== 0) {
      fail(`README line ${block.line}: the example ended with ${ran.status}: ${ran.stderr.slice(-400)}`);
    }
    output = ran.stdout;
  }
  const printed = output.split('\n').filter(line => line.startsWith('{')).map(line => {
    try { return JSON.parse(line); } catch { return null; }
  });
  outputs.push({ block, printed });
  for (const claim of claims(block.text)) {
    ++checked;
    if (!printed.some(value => holds(value, claim))) {
      fail(`README line ${block.line}: nothing it printed holds ${JSON.stringify(claim).slice(0, 300)}`);
    }
  }
}
server.kill();

// What the README says in words of the examples it shows.
const printedBy = needle => outputs.filter(o => o.block.text.includes(needle)).flatMap(o => o.printed);
const affirmation = printedBy('I trust the rhythm of my life')
  .map(value => value.entries && value.entries[0].viewModel.affirmationViewModel).find(Boolean);
assert.ok(affirmation, 'the affirmation example printed no timeline');
if (affirmation.text !== 'I trust the rhythm of my life' || !affirmation.hasImage) {
  fail(`the affirmation example shows ${JSON.stringify(affirmation)}`);
}
const served = printedBy('gallery --serve').find(value => value.url);
const opened = fs.existsSync(path.join(work, 'opened')) ? fs.readFileSync(path.join(work, 'opened'), 'utf8') : '';
if (!served || opened.trim() !== served.url) {
  fail('gallery --serve --open did not open its own page');
}
const compared = printedBy('--compare out/before').find(value => value.compare);
if (!compared || compared.compare.changed.length !== 0 || compared.compare.unchanged === 0) {
  fail(`the comparison of two galleries of the same inputs found ${JSON.stringify(compared && compared.compare)}`);
}
fs.rmSync(work, { recursive: true, force: true });
console.log(`${blocks.length} examples, ${checked} printed outputs checked, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
