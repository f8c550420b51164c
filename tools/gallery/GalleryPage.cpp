#include "tools/gallery/GalleryPage.h"

#include <cstring>

#include "platform/foundation/AsideFile.h"

namespace nivora::tools {

using platform::Error;
using Json = platform::json::Json;

namespace {

constexpr std::string_view kStyle = R"CSS(
:root { color-scheme: dark; --card: #232327; --line: #3a3a40; --text: #ececf0; --dim: #9a9aa6;
        --accent: #b9a6ff; }
* { box-sizing: border-box; }
body { margin: 0; background: #151518; color: var(--text);
       font: 14px/1.4 system-ui, -apple-system, "Segoe UI", sans-serif; }
header { position: sticky; top: 0; z-index: 5; background: #1b1b1fee; backdrop-filter: blur(8px);
         border-bottom: 1px solid var(--line); padding: 12px 20px; }
h1 { font-size: 18px; margin: 0 0 4px; }
.about { color: var(--dim); font-size: 12px; }
.filters { display: flex; flex-wrap: wrap; gap: 12px; margin-top: 10px; align-items: center; }
.filters label { color: var(--dim); font-size: 12px; display: flex; gap: 6px; align-items: center; }
select { background: var(--card); color: var(--text); border: 1px solid var(--line);
         border-radius: 6px; padding: 4px 6px; }
main { padding: 16px 20px 60px; }
h2 { font-size: 15px; margin: 24px 0 10px; color: var(--accent); text-transform: capitalize; }
.grid { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
.card { background: var(--card); border: 1px solid var(--line); border-radius: 12px; padding: 12px;
        max-width: 100%; }
.card h3 { font-size: 13px; margin: 0; }
.meta { color: var(--dim); font-size: 12px; margin-bottom: 8px; }
.frame { position: relative; margin: 4px 0 8px; background:
         repeating-conic-gradient(#2b2b30 0% 25%, #222226 0% 50%) 0 0 / 16px 16px; }
.frame img { display: block; }
.tap { position: absolute; border-radius: 4px; outline: 1px dashed transparent; }
.frame:hover .tap, .show-taps .tap { outline-color: #ffd24a; background: #ffd24a1a; }
.tap span { display: none; position: absolute; left: 0; top: 100%; margin-top: 2px; z-index: 3;
            background: #000d; color: #ffd24a; font: 11px ui-monospace, monospace; padding: 2px 4px;
            border-radius: 4px; white-space: nowrap; }
.tap:hover span { display: block; }
.stepper { display: flex; gap: 8px; align-items: center; font-size: 12px; color: var(--dim); }
.stepper input { flex: 1; min-width: 120px; }
.strip { display: flex; gap: 4px; overflow-x: auto; margin-top: 6px; max-width: 720px; }
.strip img { height: 36px; width: auto; border: 2px solid transparent; border-radius: 4px;
             cursor: pointer; opacity: .7; }
.strip img.current { border-color: var(--accent); opacity: 1; }
details { margin-top: 6px; max-width: 720px; }
summary { cursor: pointer; color: var(--dim); font-size: 12px; }
pre { font: 11px/1.35 ui-monospace, monospace; white-space: pre-wrap; word-break: break-all;
      background: #18181b; padding: 8px; border-radius: 6px; max-height: 320px; overflow: auto; }
.delivered { display: flex; gap: 10px; align-items: center; background: #2e2e34; border-radius: 14px;
             padding: 10px 12px; margin-bottom: 8px; max-width: 393px; }
.delivered img { width: 44px; height: 44px; object-fit: cover; border-radius: 8px; }
.failures { background: #4a1d1d; border: 1px solid #a33; border-radius: 8px; padding: 8px 12px; }
.empty { color: var(--dim); }
.side { display: flex; gap: 12px; flex-wrap: wrap; align-items: flex-start; }
.side figure { margin: 0; }
.side figcaption { color: var(--dim); font-size: 12px; }
.changed { color: #ff8a8a; } .added { color: #8aff9a; } .removed { color: #ffc28a; }
.warned { color: #ff8a8a; }
.warn-box { position: absolute; outline: 1px solid #ff5a5a; background: #ff5a5a22;
            pointer-events: none; }
.strip img.has-warnings { border-bottom-color: #ff5a5a; }
ul.warnings { margin: 0 0 6px; padding-left: 18px; color: #ffb0b0; font-size: 12px;
              max-width: 720px; }
)CSS";

constexpr std::string_view kIndexScript = R"JS(
const data = JSON.parse(document.getElementById('gallery-data').textContent);
const el = (tag, props = {}, ...children) => {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key === 'style') Object.assign(node.style, value);
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
};
const filters = ['section', 'kind', 'family', 'language', 'device'];
document.getElementById('about').textContent = Object.entries(data.about)
  .map(([k, v]) => `${k} ${v}`).join(' · ');
if (data.failures.length) {
  const box = document.getElementById('failures');
  box.hidden = false;
  box.append(el('strong', {text: 'Not drawn:'}));
  for (const failure of data.failures) box.append(el('div', {text: failure}));
}
const strips = new Map();
for (const picture of data.pictures) {
  if (!strips.has(picture.strip)) strips.set(picture.strip, []);
  strips.get(picture.strip).push(picture);
}
const sections = new Map();
function showPicture(card, pictures, index) {
  const picture = pictures[index];
  const frame = card.querySelector('.frame');
  frame.style.width = picture.width + 'px';
  frame.style.height = picture.height + 'px';
  const img = frame.querySelector('img');
  img.src = picture.file;
  img.width = picture.width;
  img.height = picture.height;
  img.alt = picture.id;
  img.dataset.id = picture.id;
  frame.querySelectorAll('.tap, .warn-box').forEach(t => t.remove());
  for (const target of picture.tapTargets || []) {
    const link = target.url || target.intent || '';
    const tap = el('div', {class: 'tap', title: link, style: {
      left: target.x + 'px', top: target.y + 'px', width: target.width + 'px',
      height: target.height + 'px'}}, el('span', {text: (target.url ? '' : 'intent ') + link}));
    frame.append(tap);
  }
  card.querySelector('.moment').textContent =
    `${index + 1}/${pictures.length} · ${picture.moment}`;
  card.querySelector('.slider').value = index;
  // What a person would miss on it: each warning listed, its frame outlined on the picture.
  const warnings = picture.warnings || [];
  for (const w of warnings) {
    if (w.frame) frame.append(el('div', {class: 'warn-box', title: w.kind, style: {
      left: w.frame.x + 'px', top: w.frame.y + 'px', width: w.frame.width + 'px',
      height: w.frame.height + 'px'}}));
  }
  card.querySelector('ul.warnings').replaceChildren(...warnings.map(w => el('li', {text:
    [w.kind, w.view, w.characters && w.characters.join(' '), w.picture,
     w.shown !== undefined ? `"${w.text}" shows as "${w.shown}"` : w.text && `"${w.text}"`,
     w.detail].filter(Boolean).join(' · ')})));
  card.querySelector('pre').textContent = JSON.stringify(picture.model, null, 2);
  // A push: what the service delivered, as the lock screen would list it, above the expanded view.
  const delivered = card.querySelector('.delivered');
  if (delivered) {
    const content = picture.model.delivered || {};
    delivered.replaceChildren(
      ...(picture.model.attachments || []).slice(0, 1).map(file => el('img', {src: file, alt: 'attachment'})),
      el('div', {}, el('strong', {text: content.title || ''}),
         el('div', {text: content.subtitle || ''}), el('div', {text: content.body || ''})));
  }
  card.querySelectorAll('.strip img').forEach((thumb, i) =>
    thumb.classList.toggle('current', i === index));
}
for (const [strip, pictures] of strips) {
  const first = pictures[0];
  const card = el('div', {class: 'card', 'data-strip': strip});
  for (const f of filters) card.dataset[f] = first[f];
  const warned = pictures.filter(p => (p.warnings || []).length).length;
  card.dataset.warnings = warned;
  card.append(el('h3', {text: `${first.kind} · ${first.family}`}),
    ...(warned ? [el('div', {class: 'meta warned', text: `${warned} of ${pictures.length} with warnings`})] : []),
    el('div', {class: 'meta', text: [first.language, first.device].filter(x => x && x !== '-')
      .join(' · ')}),
    ...(first.section === 'notification'
      ? [el('div', {class: 'meta', text: 'delivered by the service'}),
         el('div', {class: 'delivered'}), el('div', {class: 'meta', text: 'expanded'})] : []),
    el('div', {class: 'frame'}, el('img', {class: 'picture'})), el('ul', {class: 'warnings'}));
  const slider = el('input', {type: 'range', class: 'slider', min: 0, max: pictures.length - 1,
                              value: 0, 'aria-label': 'position in the strip'});
  slider.disabled = pictures.length < 2;
  slider.addEventListener('input', () => showPicture(card, pictures, Number(slider.value)));
  card.append(el('div', {class: 'stepper'}, slider, el('span', {class: 'moment'})));
  if (pictures.length > 1) {
    const thumbs = el('div', {class: 'strip'});
    pictures.forEach((picture, i) => {
      const thumb = el('img', {src: picture.file, alt: picture.moment, loading: 'lazy'});
      if ((picture.warnings || []).length) thumb.classList.add('has-warnings');
      thumb.addEventListener('click', () => showPicture(card, pictures, i));
      thumbs.append(thumb);
    });
    card.append(thumbs);
  }
  card.append(el('details', {}, el('summary', {text: 'model'}), el('pre')));
  if (!sections.has(first.section)) sections.set(first.section, []);
  sections.get(first.section).push(card);
  showPicture(card, pictures, 0);
}
const main = document.querySelector('main');
for (const [section, cards] of sections) {
  const heading = el('h2', {text: section === 'toolkit' ? 'toolkit' : section + 's'});
  const grid = el('div', {class: 'grid', 'data-section': section}, ...cards);
  main.append(el('section', {'data-section': section}, heading, grid));
}
const bar = document.querySelector('.filters');
const selects = {};
for (const f of filters) {
  const values = [...new Set(data.pictures.map(p => p[f]).filter(v => v && v !== '-'))];
  const select = el('select', {id: 'filter-' + f}, el('option', {value: '', text: 'all'}),
    ...values.map(v => el('option', {value: v, text: v})));
  select.addEventListener('change', applyFilters);
  selects[f] = select;
  bar.append(el('label', {text: f}, select));
}
const taps = el('input', {type: 'checkbox', id: 'show-taps'});
taps.addEventListener('change', () => document.body.classList.toggle('show-taps', taps.checked));
const withWarnings = el('input', {type: 'checkbox', id: 'with-warnings'});
withWarnings.addEventListener('change', applyFilters);
bar.append(el('label', {text: 'tap targets'}, taps),
           el('label', {text: 'with warnings'}, withWarnings), el('span', {id: 'visible-count'}));
function applyFilters() {
  let shown = 0;
  for (const card of document.querySelectorAll('.card')) {
    const match = filters.every(f => !selects[f].value || card.dataset[f] === selects[f].value ||
                                     card.dataset[f] === '' || card.dataset[f] === '-') &&
                  (!withWarnings.checked || Number(card.dataset.warnings) > 0);
    card.hidden = !match;
    if (match) ++shown;
  }
  for (const section of document.querySelectorAll('section')) {
    section.hidden = !section.querySelector('.card:not([hidden])');
  }
  document.getElementById('visible-count').textContent = `${shown} strips`;
}
applyFilters();
)JS";

constexpr std::string_view kCompareScript = R"JS(
const data = JSON.parse(document.getElementById('compare-data').textContent);
const el = (tag, props = {}, ...children) => {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
};
const figure = (caption, src) => el('figure', {}, el('figcaption', {text: caption}),
  src ? el('img', {src, alt: caption}) : el('div', {class: 'empty', text: 'none'}));
document.getElementById('summary').textContent =
  `${data.changed.length} changed, ${data.added.length} added, ${data.removed.length} removed, ` +
  `${data.unchanged} unchanged (tolerance ${data.tolerance}, reference ${data.reference})`;
const main = document.querySelector('main');
const list = (title, cls, items, render) => {
  const grid = el('div', {class: 'grid'});
  for (const item of items) grid.append(render(item));
  main.append(el('section', {'data-list': cls}, el('h2', {class: cls,
    text: `${title} (${items.length})`}), items.length ? grid : el('p', {class: 'empty',
    text: 'none'})));
};
list('changed', 'changed', data.changed, c => el('div', {class: 'card', 'data-id': c.id},
  el('h3', {text: c.id}),
  el('div', {class: 'meta', text: c.note ||
    `${c.changedPixels} pixels (${(100 * c.changedShare).toFixed(2)}%) differ`}),
  el('div', {class: 'side'}, figure('reference', c.reference), figure('current', c.current),
     figure('difference', c.difference))));
list('added', 'added', data.added, p => el('div', {class: 'card', 'data-id': p.id},
  el('h3', {text: p.id}), figure('current', p.file)));
list('removed', 'removed', data.removed, p => el('div', {class: 'card', 'data-id': p.id},
  el('h3', {text: p.id}), figure('reference', p.file)));
)JS";

std::string page(std::string_view title, std::string_view body, std::string_view dataId,
                 const Json& data, std::string_view script) {
  std::string html = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  html += title;
  html += "</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n";
  html += body;
  html += "\n<script type=\"application/json\" id=\"";
  html += dataId;
  html += "\">";
  html += scriptSafeJson(data);
  html += "</script>\n<script>";
  html += script;
  html += "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace

platform::Status writeGalleryFile(const std::filesystem::path& file, std::string_view text) {
  if (const platform::Status written = platform::writeFileAtomically(file, text); !written) {
    return Error{"cannot write " + file.string() + ": " + written.error()};
  }
  return {};
}

std::string scriptSafeJson(const Json& json) {
  const std::string text = json.dump();
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      safe += "\\u003c";
    } else if (c == '>') {
      safe += "\\u003e";
    } else if (c == '&') {
      safe += "\\u0026";
    } else {
      safe += c;
    }
  }
  return safe;
}

platform::Status writeIndexPage(const std::filesystem::path& file,
                                const std::vector<GalleryPicture>& pictures, const Json& about,
                                const std::vector<std::string>& failures) {
  Json data;
  data["about"] = about;
  data["pictures"] = Json::array();
  for (const GalleryPicture& picture : pictures) data["pictures"].push_back(toJson(picture));
  data["failures"] = Json::array();
  for (const std::string& failure : failures) data["failures"].push_back(failure);
  constexpr std::string_view body =
      "<header><h1>Nivora gallery</h1><div class=\"about\" id=\"about\"></div>"
      "<div class=\"filters\"></div></header>\n"
      "<main><div class=\"failures\" id=\"failures\" hidden></div></main>";
  return writeGalleryFile(file, page("Nivora gallery", body, "gallery-data", data, kIndexScript));
}

platform::Status writeComparePage(const std::filesystem::path& file, const CompareReport& report,
                                  const std::string& referenceDir, int tolerance) {
  Json data;
  data["reference"] = referenceDir;
  data["tolerance"] = tolerance;
  data["unchanged"] = report.unchanged;
  data["changed"] = Json::array();
  for (const PictureChange& change : report.changed) {
    Json item;
    item["id"] = change.id;
    item["reference"] = change.reference;
    item["current"] = change.current;
    item["difference"] = change.difference;
    item["changedPixels"] = change.changedPixels;
    item["changedShare"] = change.changedShare;
    item["note"] = change.note;
    data["changed"].push_back(std::move(item));
  }
  data["added"] = Json::array();
  for (const GalleryPicture& picture : report.added) data["added"].push_back(toJson(picture));
  data["removed"] = Json::array();
  for (const GalleryPicture& picture : report.removed) data["removed"].push_back(toJson(picture));
  constexpr std::string_view body =
      "<header><h1>Nivora gallery: what changed</h1><div class=\"about\" id=\"summary\"></div>"
      "<div class=\"about\"><a href=\"index.html\" style=\"color:inherit\">the gallery</a></div>"
      "</header>\n<main></main>";
  return writeGalleryFile(
      file, page("Nivora gallery: what changed", body, "compare-data", data, kCompareScript));
}

}  // namespace nivora::tools
