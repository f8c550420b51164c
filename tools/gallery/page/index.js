// The gallery's page: every strip of pictures as a card, grouped by section, with filters, a
// slider through each strip, tap targets that act, and the model of the picture shown. Served
// live (gallery --serve) it also follows every redraw, and holds the controls, the record editors
// and the push lab. The same page works opened from the file system, without a server.
let data = JSON.parse(document.getElementById('gallery-data').textContent);
const live = data.live || null;
const names = data.names || {};

const $ = selector => document.querySelector(selector);

// ---- names and times, as people write them ------------------------------------------------

const zone = () => data.about['time zone'] || 'UTC';
const isInstant = text => /^\d{4}-\d\d-\d\dT\d\d:\d\d/.test(text || '');
function formatInstant(iso) {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  try {
    const parts = new Intl.DateTimeFormat('en-GB', {
      weekday: 'short', day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit',
      hourCycle: 'h23', timeZone: zone() }).formatToParts(date);
    const part = type => (parts.find(p => p.type === type) || {}).value || '';
    return `${part('weekday')} ${part('day')} ${part('month')}, ${part('hour')}:${part('minute')}`;
  } catch (error) {
    return iso;  // a zone this browser does not know
  }
}
const named = (table, key) => (names[table] && names[table][key]) || key;
const kindName = kind => named('kinds', kind);
const familyName = family => named('families', family);
const languageName = language => named('languages', language);
const deviceName = device => named('devices', device);
const momentText = picture => isInstant(picture.moment) ? formatInstant(picture.moment) : picture.moment;
const sectionTitles = { widget: 'Widgets', activity: 'Activities', notification: 'Notifications',
                        toolkit: 'Toolkit' };
const shown = value => value && value !== '-';
function altText(picture) {
  return [kindName(picture.kind), familyName(picture.family), languageName(picture.language),
          deviceName(picture.device), momentText(picture)].filter(shown).join(', ');
}

// ---- cards: one a kind, language and device; each holds a strip a family ------------------

const cardKey = p => [p.section, p.kind, p.language, p.device].join('/');
const cardState = new Map();  // card key -> { family, index }, kept across redraws
let groups = new Map();
const changedIds = new Set((data.compare && data.compare.changed) || []);

function groupPictures() {
  const result = new Map();
  for (const picture of data.pictures) {
    const key = cardKey(picture);
    if (!result.has(key)) {
      result.set(key, { key, section: picture.section, kind: picture.kind,
                        language: picture.language, device: picture.device, families: new Map() });
    }
    const families = result.get(key).families;
    if (!families.has(picture.family)) families.set(picture.family, []);
    families.get(picture.family).push(picture);
  }
  for (const group of result.values()) {
    for (const strip of group.families.values()) strip.sort((a, b) => a.position - b.position);
  }
  return result;
}

function stateOf(group) {
  let state = cardState.get(group.key);
  if (!state || !group.families.has(state.family)) {
    state = { family: group.families.keys().next().value, index: 0 };
    cardState.set(group.key, state);
  }
  const strip = group.families.get(state.family);
  state.index = Math.min(state.index, strip.length - 1);
  return state;
}

function pictureSource(picture) {
  // Live pages ask for the picture by its digest, so that a redrawn one is fetched anew.
  return live && picture.digest ? `${picture.file}?v=${picture.digest.slice(0, 16)}` : picture.file;
}

function showCard(card, group) {
  const state = stateOf(group);
  const strip = group.families.get(state.family);
  const picture = strip[state.index];
  const frame = card.querySelector('.frame');
  frame.style.width = picture.width + 'px';
  const img = frame.querySelector('img');
  const source = pictureSource(picture);
  if (img.getAttribute('src') !== source) img.setAttribute('src', source);
  img.width = Math.round(picture.width);
  img.height = Math.round(picture.height);
  img.alt = altText(picture);
  img.dataset.id = picture.id;
  img.dataset.digest = picture.digest || '';
  frame.querySelectorAll('.tap, .warn-box').forEach(node => node.remove());
  // What a person would miss on it: each warning listed, its frame outlined on the picture.
  const warnings = picture.warnings || [];
  const percentOf = (value, whole) => (whole > 0 ? (100 * value / whole) : 0) + '%';
  for (const warning of warnings) {
    if (!warning.frame) continue;
    frame.append(el('div', { class: 'warn-box', title: warning.kind, style: {
      left: percentOf(warning.frame.x, picture.width), top: percentOf(warning.frame.y, picture.height),
      width: percentOf(warning.frame.width, picture.width),
      height: percentOf(warning.frame.height, picture.height) } }));
  }
  card.querySelector('ul.warnings').replaceChildren(...warnings.map(warning => el('li', { text:
    [warning.kind, warning.view, warning.characters && warning.characters.join(' '), warning.picture,
     warning.shown !== undefined ? `"${warning.text}" shows as "${warning.shown}"`
                                 : warning.text && `"${warning.text}"`,
     warning.detail].filter(Boolean).join(' · ') })));
  for (const target of picture.tapTargets || []) {
    const link = target.url || target.intent || '';
    const label = target.url ? `Opens ${link}` : `Runs the app intent ${link}`;
    const percent = (value, whole) => (whole > 0 ? (100 * value / whole) : 0) + '%';
    frame.append(el('button', {
      class: 'tap', type: 'button', title: link, 'aria-label': label,
      'data-url': target.url, 'data-intent': target.intent,
      style: { left: percent(target.x, picture.width), top: percent(target.y, picture.height),
               width: percent(target.width, picture.width),
               height: percent(target.height, picture.height) },
      onclick: () => tapped(target, picture),
    }, el('span', { text: (target.url ? '' : 'intent ') + link })));
  }
  const moment = `${state.index + 1}/${strip.length} · ${momentText(picture)}`;
  card.querySelector('.moment').textContent = moment;
  const slider = card.querySelector('.slider');
  slider.max = strip.length - 1;
  slider.value = state.index;
  slider.disabled = strip.length < 2;
  slider.setAttribute('aria-valuetext', `${state.index + 1} of ${strip.length}, ${momentText(picture)}`);
  card.querySelector('pre').textContent = JSON.stringify(picture.model, null, 2);
  const delivered = card.querySelector('.delivered');
  if (delivered) {
    // A push: what the service delivered, as the lock screen lists it, above the expanded view.
    const content = (picture.model && picture.model.delivered) || {};
    const service = (picture.model && picture.model.service) || {};
    card.querySelector('.service').textContent = service.ran === false
      ? `delivered as it came (${service.reason})` : 'delivered by the service';
    const attachment = ((picture.model && picture.model.attachments) || [])[0];
    delivered.replaceChildren(
      ...(attachment ? [el('img', { src: attachment, alt: 'the attached picture' })] : []),
      el('div', {}, el('strong', { text: content.title || '' }),
         el('div', { text: content.subtitle || '' }), el('div', { text: content.body || '' })));
  }
  const thumbs = card.querySelector('.thumbs');
  thumbs.replaceChildren(...(strip.length < 2 ? [] : strip.map((entry, i) => el('button', {
    type: 'button', 'aria-label': `Show ${momentText(entry)}`,
    class: [i === state.index ? 'current' : '', (entry.warnings || []).length ? 'has-warnings' : '']
      .filter(Boolean).join(' '),
    'aria-pressed': i === state.index ? 'true' : 'false',
    onclick: () => { state.index = i; showCard(card, group); },
  }, el('img', { src: pictureSource(entry), alt: '', loading: 'lazy' })))));
  const changed = strip.some(p => changedIds.has(p.id));
  card.classList.toggle('changed', changed);
  card.querySelector('.badge').hidden = !changed;
  const warned = strip.filter(p => (p.warnings || []).length).length;
  card.dataset.warnings = String([...group.families.values()].flat()
    .filter(p => (p.warnings || []).length).length);
  const note = card.querySelector('.warned');
  note.hidden = warned === 0;
  note.textContent = `${warned} of ${strip.length} with warnings`;
}

function makeCard(group) {
  const state = stateOf(group);
  const card = el('article', { class: 'card', 'data-card': group.key, 'data-section': group.section,
                               'data-kind': group.kind, 'data-language': group.language,
                               'data-device': group.device,
                               'data-strip': [group.section, group.kind, state.family, group.language,
                                              group.device].join('/') });
  const title = el('h3', { text: kindName(group.kind) },
                   el('span', { class: 'badge', text: 'changed', hidden: true }));
  card.append(title, el('div', { class: 'meta warned', hidden: true }), el('div', { class: 'meta',
    text: [languageName(group.language), deviceName(group.device)].filter(shown).join(' · ') }));
  if (group.families.size > 1) {
    const select = el('select', { class: 'family', 'aria-label': `${kindName(group.kind)}: view` },
      ...[...group.families.keys()].map(f => el('option', { value: f, text: familyName(f) })));
    select.value = state.family;
    select.addEventListener('change', () => {
      state.family = select.value;
      card.dataset.strip = [group.section, group.kind, state.family, group.language, group.device].join('/');
      showCard(card, group);
    });
    card.append(el('label', { class: 'field' }, 'view ', select));
  } else {
    card.append(el('div', { class: 'meta', text: familyName(state.family) }));
  }
  if (group.section === 'notification') {
    card.append(el('div', { class: 'meta service' }),
                el('div', { class: 'delivered' }), el('div', { class: 'meta', text: 'expanded' }));
  }
  card.append(el('div', { class: 'frame' }, el('img', { class: 'picture', decoding: 'async' })),
              el('ul', { class: 'warnings' }));
  const slider = el('input', { type: 'range', class: 'slider', min: 0, value: 0,
                               'aria-label': `${kindName(group.kind)}: entry` });
  slider.addEventListener('input', () => {
    state.index = Number(slider.value);
    showCard(card, group);
  });
  card.append(el('div', { class: 'stepper' }, slider, el('span', { class: 'moment' })),
              el('div', { class: 'thumbs' }),
              el('details', { class: 'model' }, el('summary', { text: 'model' }), el('pre')));
  showCard(card, group);
  return card;
}

function render() {
  groups = groupPictures();
  const main = $('#cards');
  const sections = new Map();
  for (const group of groups.values()) {
    if (!sections.has(group.section)) sections.set(group.section, []);
    sections.get(group.section).push(makeCard(group));
  }
  main.replaceChildren(...[...sections].map(([section, cards]) => el('section',
    { 'data-section': section, 'aria-label': sectionTitles[section] || section },
    el('h2', { text: sectionTitles[section] || section }),
    el('div', { class: 'grid' }, ...cards))));
  buildFilters();
  applyFilters();
}

// ---- filters ------------------------------------------------------------------------------

const filterNames = ['section', 'kind', 'family', 'language', 'device'];
const filterValues = {};
function filterOptions(name) {
  const fromPictures = [...new Set(data.pictures.map(p => p[name]).filter(shown))];
  if (live && name === 'language') return [...new Set([...fromPictures, ...live.languages])];
  if (live && name === 'device') return [...new Set([...fromPictures, ...live.devices])];
  return fromPictures;
}
const optionText = (name, value) => ({ section: sectionTitles[value], kind: kindName(value),
  family: familyName(value), language: languageName(value), device: deviceName(value) })[name] || value;

function buildFilters() {
  const bar = $('#filters');
  bar.replaceChildren();
  for (const name of filterNames) {
    const select = el('select', { id: 'filter-' + name },
      el('option', { value: '', text: 'all' }),
      ...filterOptions(name).map(v => el('option', { value: v, text: optionText(name, v) })));
    select.value = filterValues[name] || '';
    select.addEventListener('change', () => {
      filterValues[name] = select.value;
      if (live && (name === 'language' || name === 'device') && select.value) drawAlso(name, select.value);
      applyFilters();
    });
    bar.append(el('label', {}, name, select));
  }
  if (data.compare) {
    const changedOnly = el('input', { type: 'checkbox', id: 'filter-changed' });
    changedOnly.checked = Boolean(filterValues.changed);
    changedOnly.addEventListener('change', () => { filterValues.changed = changedOnly.checked; applyFilters(); });
    bar.append(el('label', {}, changedOnly, 'changed only'),
               el('a', { href: data.compare.page, text: `${data.compare.changed.length} changed: compare` }));
  }
  const warnings = el('input', { type: 'checkbox', id: 'with-warnings' });
  warnings.checked = Boolean(filterValues.warnings);
  warnings.addEventListener('change', () => { filterValues.warnings = warnings.checked; applyFilters(); });
  bar.append(el('label', {}, warnings, 'with warnings'));
  const taps = el('input', { type: 'checkbox', id: 'show-taps' });
  taps.checked = document.body.classList.contains('show-taps');
  taps.addEventListener('change', () => document.body.classList.toggle('show-taps', taps.checked));
  bar.append(el('label', {}, taps, 'tap targets'), el('span', { id: 'visible-count', role: 'status' }));
}

function applyFilters() {
  let count = 0;
  for (const card of document.querySelectorAll('.card[data-card]')) {
    const group = groups.get(card.dataset.card);
    let match = filterNames.every(name => {
      const wanted = filterValues[name];
      if (!wanted) return true;
      if (name === 'family') return group.families.has(wanted);
      const value = card.dataset[name];
      return value === wanted || !shown(value);
    });
    if (match && filterValues.changed) match = card.classList.contains('changed');
    if (match && filterValues.warnings) match = Number(card.dataset.warnings) > 0;
    if (match && filterValues.family && group.families.has(filterValues.family)) {
      const state = stateOf(group);
      if (state.family !== filterValues.family) {
        state.family = filterValues.family;
        const select = card.querySelector('select.family');
        if (select) select.value = state.family;
        showCard(card, group);
      }
    }
    card.hidden = !match;
    if (match) ++count;
  }
  for (const section of document.querySelectorAll('#cards section')) {
    section.hidden = !section.querySelector('.card:not([hidden])');
  }
  $('#visible-count').textContent = `${count} of ${groups.size} cards`;
}

// ---- what a tap does -------------------------------------------------------------------------

function showPanel(title, rows, note) {
  const panel = $('#link-panel');
  panel.replaceChildren(
    el('strong', { text: title }),
    el('dl', {}, ...rows.flatMap(([term, value]) => [el('dt', { text: term }), el('dd', { text: value })])),
    note ? el('div', { class: 'message', text: note }) : null,
    el('button', { type: 'button', text: 'close', onclick: () => { panel.hidden = true; } }));
  panel.hidden = false;
  panel.querySelector('button').focus();
}

async function tapped(target, picture) {
  if (target.url) {
    // What the main app receives: the URL, its parts and its query items.
    let parsed = null;
    try { parsed = new URL(target.url); } catch (error) { parsed = null; }
    const rows = [['URL', target.url]];
    if (parsed) {
      rows.push(['scheme', parsed.protocol.replace(/:$/, '')], ['host', parsed.hostname || parsed.host]);
      if (parsed.pathname && parsed.pathname !== '/') rows.push(['path', parsed.pathname]);
      for (const [name, value] of parsed.searchParams) rows.push([`query ${name}`, value]);
    }
    showPanel('The main app opens', rows, `from ${altText(picture)}`);
    return;
  }
  if (!live) {
    showPanel('An app intent', [['intent', target.intent]],
              'The live preview (gallery --serve) runs it as the phone would and redraws.');
    return;
  }
  try {
    const ran = await api('api/intent', { name: target.intent, language: picture.language });
    showPanel('The app intent ran', [['intent', target.intent], ['answer', JSON.stringify(ran.output)]],
              'The widgets that show it are being redrawn.');
  } catch (error) {
    showPanel('The app intent failed', [['intent', target.intent]], error.message);
  }
}

// ---- the live preview -----------------------------------------------------------------------

async function api(path, body) {
  const response = await fetch(path, { method: 'POST', body: JSON.stringify(body),
    headers: { 'Content-Type': 'application/json', 'X-Nivora-Token': live.token } });
  let answer = {};
  try { answer = await response.json(); } catch (error) { answer = {}; }
  if (!response.ok || answer.error) {
    throw new Error(answer.error || `${response.status} ${response.statusText}`);
  }
  return answer;
}

function setStatus(text, kind = '') {
  const status = $('#status');
  status.textContent = text;
  status.className = 'status ' + kind;
}

let version = live ? live.version : 0;
async function refresh() {
  const response = await fetch('gallery.json', { cache: 'no-store' });
  if (!response.ok) throw new Error(`gallery.json: ${response.status}`);
  const next = await response.json();
  const shownBefore = picture => picture.digest + JSON.stringify(picture.model);
  const before = new Map(data.pictures.map(p => [p.id, p]));
  const changed = next.pictures.filter(p => !before.has(p.id) || before.get(p.id).digest !== p.digest)
    .map(p => p.id);
  const sameCards = next.pictures.length === data.pictures.length &&
    next.pictures.every(p => before.has(p.id));
  // The cards whose pictures or models changed; the others stay as they are, focus and all.
  const touched = new Set(next.pictures.filter(p => !before.has(p.id) ||
    shownBefore(before.get(p.id)) !== shownBefore(p)).map(cardKey));
  data = { ...data, about: next.about, pictures: next.pictures };
  document.getElementById('about').textContent = aboutText();
  if (sameCards) {
    groups = groupPictures();
    for (const card of document.querySelectorAll('.card[data-card]')) {
      const group = groups.get(card.dataset.card);
      if (group && touched.has(group.key)) showCard(card, group);
    }
    applyFilters();
  } else {
    render();
  }
  syncControls();
  setStatus(`up to date · ${changed.length} picture${changed.length === 1 ? '' : 's'} changed`);
  document.body.dataset.version = String(version);
}

function follow() {
  const events = new EventSource('events');
  events.addEventListener('drawing', event => {
    const progress = JSON.parse(event.data);
    setStatus(`drawing ${progress.done}/${progress.total}…`, 'busy');
  });
  events.addEventListener('gallery', async event => {
    const published = JSON.parse(event.data);
    if (published.version <= version) return;
    version = published.version;
    try {
      await refresh();
      if (published.failures && published.failures.length) {
        setStatus(`${published.failures.length} not drawn: ${published.failures[0]}`, 'failed');
      }
    } catch (error) {
      setStatus(error.message, 'failed');
    }
  });
  events.addEventListener('error', () => setStatus('reconnecting…', 'busy'));
}

async function drawAlso(name, value) {
  const list = name === 'language' ? 'languages' : 'devices';
  const drawn = new Set(data.pictures.map(p => p[name]));
  if (drawn.has(value)) return;
  try {
    await api('api/config', { [list]: [...data.about[list], value] });
    setStatus(`drawing ${optionText(name, value)}…`, 'busy');
  } catch (error) {
    setStatus(error.message, 'failed');
  }
}

function syncControls() {
  const instant = $('#control-instant');
  if (instant && document.activeElement !== instant) instant.value = data.about['local time'] || '';
  const zoneInput = $('#control-zone');
  if (zoneInput && document.activeElement !== zoneInput) zoneInput.value = zone();
}

function buildControls() {
  const bar = $('#live-controls');
  const instant = el('input', { type: 'datetime-local', id: 'control-instant', step: 60 });
  const zoneInput = el('input', { type: 'text', id: 'control-zone', list: 'zones', size: 16,
                                  autocomplete: 'off', spellcheck: 'false' });
  const zones = el('datalist', { id: 'zones' }, ...live.zones.map(z => el('option', { value: z })));
  const apply = async () => {
    try {
      await api('api/config', { localTime: instant.value, timeZone: zoneInput.value });
      setStatus('drawing…', 'busy');
    } catch (error) {
      setStatus(error.message, 'failed');
      syncControls();
    }
  };
  instant.addEventListener('change', apply);
  zoneInput.addEventListener('change', apply);
  bar.append(el('label', { class: 'field' }, 'instant', instant),
             el('label', { class: 'field' }, 'time zone', zoneInput), zones);
  syncControls();
}

function messageOf(node, text, kind) {
  node.textContent = text;
  node.className = 'message ' + (kind || '');
}

async function buildEditors(language) {
  const tools = $('#records');
  let answer;
  try {
    const query = language ? `?language=${encodeURIComponent(language)}` : '';
    answer = await (await fetch(`api/records${query}`, { cache: 'no-store' })).json();
    if (answer.error) throw new Error(answer.error);
  } catch (error) {
    tools.replaceChildren(el('p', { class: 'message error', text: `records: ${error.message}` }));
    return;
  }
  const chosen = answer.language;
  // Seeded stores are each language's own: the records shown are those of one of them.
  const which = answer.perLanguage ? el('label', { class: 'field' }, 'the stores of ',
    el('select', { id: 'records-language', 'aria-label': 'whose stored records',
                   onchange: event => buildEditors(event.target.value) },
       ...data.about.languages.map(code => el('option', { value: code, text: languageName(code),
                                                          selected: code === chosen })))) : null;
  tools.replaceChildren(...(which ? [which] : []), ...answer.records.map(record => {
    const area = el('textarea', { 'aria-label': record.title, spellcheck: 'false' });
    area.value = record.text;
    area.readOnly = !record.writable;
    const message = el('div', { class: 'message', role: 'status' });
    const save = el('button', { type: 'button', text: 'Save', disabled: !record.writable });
    const revert = el('button', { type: 'button', text: 'Revert to seed',
                                  disabled: !record.writable || !record.revertible });
    const act = async (path, body, done) => {
      save.disabled = revert.disabled = true;
      try {
        const result = await api(path, { ...body, language: chosen });
        if (result.text !== undefined) area.value = result.text;
        messageOf(message, done, 'ok');
      } catch (error) {
        messageOf(message, error.message, 'error');
      } finally {
        save.disabled = !record.writable;
        revert.disabled = !record.writable || !record.revertible;
      }
    };
    save.addEventListener('click', () => act('api/records', { key: record.key, text: area.value },
                                             'Saved: redrawing what shows it.'));
    revert.addEventListener('click', () => act('api/records/revert', { key: record.key },
                                               'Reverted to the seed.'));
    return el('section', { class: 'tool', 'data-record': record.key },
      el('h3', { text: record.title }), el('div', { class: 'meta', text: record.description }),
      area, el('div', { class: 'row' }, save, revert), message,
      record.writable ? null : el('div', { class: 'message', text: answer.readOnlyReason }));
  }));
}

function buildPushLab() {
  const lab = $('#push-lab');
  const area = el('textarea', { 'aria-label': 'push payload', spellcheck: 'false' });
  area.value = JSON.stringify(live.pushSample, null, 2);
  const language = el('select', { 'aria-label': 'push language' },
    ...live.languages.map(code => el('option', { value: code, text: languageName(code) })));
  const device = el('select', { 'aria-label': 'push device' },
    ...live.devices.map(name => el('option', { value: name, text: deviceName(name) })));
  const send = el('button', { type: 'button', text: 'Send' });
  const message = el('div', { class: 'message', role: 'status' });
  const result = el('div', { class: 'lab-result' });
  send.addEventListener('click', async () => {
    let payload;
    try { payload = JSON.parse(area.value); } catch (error) {
      messageOf(message, `not JSON: ${error.message}`, 'error');
      return;
    }
    send.disabled = true;
    messageOf(message, 'sending…');
    try {
      const sent = await api('api/push', { payload, language: language.value, device: device.value });
      messageOf(message, sent.note || 'delivered', 'ok');
      showPushResult(result, sent, device.value);
    } catch (error) {
      messageOf(message, error.message, 'error');
    } finally {
      send.disabled = false;
    }
  });
  lab.append(el('div', { class: 'meta', text: live.pushShape }), area,
    el('div', { class: 'row' }, el('label', { class: 'field' }, 'language', language),
       el('label', { class: 'field' }, 'device', device), send),
    message, result);
}

function showPushResult(result, sent, device) {
  const content = sent.delivered || {};
  const answer = el('div', { class: 'message', role: 'status', id: 'push-answer' });
  const respond = async action => {
    try {
      const responded = await api('api/push/respond', { action, device });
      messageOf(answer, `${action}: ${responded.answer}`, 'ok');
    } catch (error) {
      messageOf(answer, error.message, 'error');
    }
  };
  result.replaceChildren(
    el('div', { class: 'meta', text: 'delivered' }),
    el('div', { class: 'delivered' },
       ...(sent.attachment ? [el('img', { src: sent.attachment, alt: 'the attached picture' })] : []),
       el('div', {}, el('strong', { text: content.title || '' }), el('div', { text: content.subtitle || '' }),
          el('div', { text: content.body || '' }))),
    ...(sent.log && sent.log.length ? [el('pre', { text: sent.log.join('\n') })] : []),
    el('div', { class: 'meta', text: 'expanded' }),
    sent.picture ? el('img', { src: sent.picture, alt: `the expanded notification: ${content.title || ''}`,
                               id: 'push-expanded', width: sent.width, height: sent.height }) : null,
    el('div', { class: 'row' }, ...sent.actions.map(action =>
      el('button', { type: 'button', text: action, onclick: () => respond(action) }))),
    answer,
    el('details', { class: 'model' }, el('summary', { text: 'what the programs printed' }),
       el('pre', { text: JSON.stringify({ delivered: sent.delivered, preview: sent.preview }, null, 2) })));
}

// ---- the page -------------------------------------------------------------------------------

function aboutText() {
  const about = data.about;
  return [isInstant(about.now) ? formatInstant(about.now) : about.now, zone(),
          `scale ${about.scale}`, about.data, `${data.pictures.length} pictures`].filter(Boolean).join(' · ');
}

document.getElementById('about').textContent = aboutText();
if (data.failures && data.failures.length) {
  const box = $('#failures');
  box.hidden = false;
  box.append(el('strong', { text: 'Not drawn:' }), ...data.failures.map(f => el('div', { text: f })));
}
// The controls start open where there is room for them, folded on a phone.
$('#controls').open = window.matchMedia('(min-width: 700px)').matches;
render();
if (live) {
  $('#live').hidden = false;
  $('.layout').classList.add('live');
  buildControls();
  buildEditors();
  buildPushLab();
  follow();
  setStatus('up to date');
  document.body.dataset.version = String(version);
}
