// What changed against a reference gallery: each changed picture side by side with its reference
// and their difference, or blinking between the two, or one laid over the other; then the added
// and removed pictures.
const data = JSON.parse(document.getElementById('compare-data').textContent);
const figure = (caption, src) => el('figure', {}, el('figcaption', { text: caption }),
  src ? el('img', { src, alt: `${caption}` }) : el('div', { class: 'empty', text: 'none' }));

document.getElementById('summary').textContent =
  `${data.changed.length} changed, ${data.added.length} added, ${data.removed.length} removed, ` +
  `${data.unchanged} unchanged (tolerance ${data.tolerance}, reference ${data.reference})`;

// One changed picture, shown three ways: side by side, blinking, and as an onion skin.
function changedCard(change) {
  const body = el('div');
  const views = {
    'side by side': () => el('div', { class: 'side' }, figure('reference', change.reference),
                             figure('current', change.current), figure('difference', change.difference)),
    blink: () => {
      const image = el('img', { src: change.reference, alt: 'reference' });
      const caption = el('figcaption', { text: 'reference' });
      let current = false;
      const timer = setInterval(() => {
        if (!image.isConnected) { clearInterval(timer); return; }
        current = !current;
        image.src = current ? change.current : change.reference;
        image.alt = caption.textContent = current ? 'current' : 'reference';
      }, 600);
      return el('figure', {}, caption, image);
    },
    'onion skin': () => {
      const top = el('img', { src: change.current, alt: 'current over the reference' });
      top.style.opacity = 0.5;
      const slider = el('input', { type: 'range', min: 0, max: 100, value: 50,
                                   'aria-label': 'how much of the current picture shows',
                                   'aria-valuetext': '50% current' });
      slider.addEventListener('input', () => {
        top.style.opacity = slider.value / 100;
        slider.setAttribute('aria-valuetext', `${slider.value}% current`);
      });
      return el('div', {}, el('div', { class: 'overlay' }, el('img', { src: change.reference, alt: 'reference' }), top),
                el('label', { class: 'field' }, 'reference ', slider, ' current'));
    },
  };
  const buttons = Object.keys(views).map(name => el('button', {
    type: 'button', text: name, 'aria-pressed': 'false',
    onclick: event => show(name, event.currentTarget) }));
  const show = (name, button) => {
    buttons.forEach(b => b.setAttribute('aria-pressed', b === button ? 'true' : 'false'));
    body.replaceChildren(change.current && change.reference ? views[name]()
                                                            : views['side by side']());
  };
  show('side by side', buttons[0]);
  return el('article', { class: 'card', 'data-id': change.id },
    el('h3', { text: change.id }),
    el('div', { class: 'meta', text: change.note ||
      `${change.changedPixels} pixels (${(100 * change.changedShare).toFixed(2)}%) differ` }),
    el('div', { class: 'views', role: 'group', 'aria-label': 'how to show it' }, ...buttons), body);
}

const main = document.querySelector('main');
const list = (title, cls, items, render) => {
  const grid = el('div', { class: 'grid' });
  for (const item of items) grid.append(render(item));
  main.append(el('section', { 'data-list': cls },
    el('h2', { class: cls === 'changed' ? 'changed-text' : cls, text: `${title} (${items.length})` }),
    items.length ? grid : el('p', { class: 'empty', text: 'none' })));
};
list('changed', 'changed', data.changed, changedCard);
list('added', 'added', data.added, p => el('article', { class: 'card', 'data-id': p.id },
  el('h3', { text: p.id }), figure('current', p.file)));
list('removed', 'removed', data.removed, p => el('article', { class: 'card', 'data-id': p.id },
  el('h3', { text: p.id }), figure('reference', p.file)));
