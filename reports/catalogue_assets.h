/*
 * Holds the two texts that run in the reader's browser, a style sheet and a script, as raw string
 * literals. The script takes the cards already in the page as the first of its list, reads every
 * work from JSON in the page, and builds further cards as the reader scrolls, filters or prints.
 * The cards it builds carry the class names the style sheet selects, so a class or id renamed in
 * one text has to be renamed in the other and in the pages' markup. Both are constants with no
 * state on the C++ side; what changes lives in the script's variables.
 */
#pragma once

// The style sheet and the script of the catalogue (catalogue.h), written
// beside its pages as they are here.

namespace varnolix {

// Cards and work pages share this one sheet, and the class work on body picks out the rules for a
// single work. In a card, picture and placeholder have the same height, 180px on screen and 38mm
// in print, so a card without a picture keeps the grid even. The classes out and gone colour the
// whereabouts line and must match the state words in the JSON data. The print block comes last so
// that its rules win over equally specific ones above. With 12mm margins A4 leaves 186mm, and four
// columns with three 4mm gaps are 43.5mm wide each.
inline constexpr const char* kCatalogueCss = R"css(/* The catalogue of works: screen and print. */
:root { --ink: #222; --muted: #666; --line: #ddd; --paper: #fff; --accent: #8a4b2a; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 "DejaVu Sans", "Helvetica Neue", Arial, sans-serif;
       color: var(--ink); background: #f6f4f1; }
header { position: sticky; top: 0; z-index: 1; background: var(--paper);
         border-bottom: 1px solid var(--line); padding: 12px 20px; }
h1 { margin: 0 0 6px; font-size: 22px; font-weight: 600; }
.count { margin: 0 0 8px; color: var(--muted); }
#filters { display: flex; flex-wrap: wrap; gap: 8px; }
#filters input, #filters select { font: inherit; padding: 5px 8px; border: 1px solid #bbb;
                                  border-radius: 4px; background: #fff; }
#search { flex: 1 1 280px; }
#cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(200px, 1fr));
         gap: 16px; padding: 20px; }
.card { background: var(--paper); border: 1px solid var(--line); border-radius: 6px;
        padding: 10px; }
.card img, .card .placeholder { width: 100%; height: 180px; object-fit: contain;
                                 background: #eee; border-radius: 3px; }
.card img { display: block; }
.card a { text-decoration: none; }
.placeholder { display: flex; align-items: center; justify-content: center; color: #999;
               font-size: 13px; letter-spacing: .05em; text-transform: uppercase;
               background: repeating-linear-gradient(45deg, #eee, #eee 8px, #e6e6e6 8px, #e6e6e6 16px); }
.card h2 { font-size: 15px; margin: 8px 0 2px; overflow-wrap: anywhere; }
.card h2 a { color: inherit; text-decoration: none; }
.card p { margin: 2px 0; font-size: 13px; color: var(--muted); }
.card .number { font-family: "DejaVu Sans Mono", monospace; color: var(--ink); }
.where.out { color: var(--accent); }
.where.gone { color: #777; font-style: italic; }
.empty { padding: 20px; color: var(--muted); }
body.work { max-width: 900px; margin: 0 auto; padding: 16px 20px; background: var(--paper); }
nav { display: flex; gap: 16px; flex-wrap: wrap; margin-bottom: 12px; font-size: 14px; }
nav a { color: var(--accent); }
figure.large { margin: 0 0 12px; text-align: center; }
figure.large img { max-width: 100%; max-height: 70vh; }
.placeholder.large { height: 240px; border-radius: 4px; margin-bottom: 12px; }
.others { display: flex; gap: 8px; flex-wrap: wrap; margin-bottom: 12px; }
.others img { height: 90px; border: 1px solid var(--line); }
dl.fields { display: grid; grid-template-columns: max-content 1fr; gap: 3px 16px; margin: 0 0 12px; }
dl.fields dt { color: var(--muted); }
dl.fields dd { margin: 0; overflow-wrap: anywhere; }
h2 { font-size: 17px; margin: 16px 0 6px; }
ol.history { margin: 0; padding-left: 20px; }
ol.history li { margin: 3px 0; }
.date { font-family: "DejaVu Sans Mono", monospace; }
.until, .amount { color: var(--muted); }
@media print {
  @page { size: A4; margin: 12mm; }
  body { background: #fff; font-size: 10pt; }
  header { position: static; border: 0; padding: 0 0 4mm; }
  #filters, .count, nav { display: none; }
  #cards { grid-template-columns: repeat(4, 1fr); gap: 4mm; padding: 0; }
  .card { break-inside: avoid; border: 0; padding: 0; }
  .card img, .card .placeholder { height: 38mm; }
  .card p { font-size: 8pt; }
  body.work { max-width: none; padding: 0; }
  figure.large img { max-height: 120mm; }
  .others img { height: 18mm; }
  body.work { break-inside: avoid; }
}
)css";

// The elements must exist before this runs, because it looks them up at once. The cards already in
// the page are counted into rendered, so they must be the first works of the JSON in the same
// order, or adding more would repeat or skip some. Words are joined with a blank before each, so
// typing "pho col" looks for " pho" and " col" and finds "Photo,Color", while "lor" finds nothing
// there. Numbers become strings because select values are strings, and an empty value filters
// nothing. The last line applies values the fields already hold on loading, as after a reload.
inline constexpr const char* kCatalogueJs =
    R"js(// The catalogue's cards, search box and filters. The works come as data
// (the element #works); the page holds the first cards, and more are added
// as it is scrolled. A work matches when every word typed begins a word of
// its title, key words, slide number or the places, cities and occasions of
// its histories (case and accents ignored), and each filter chosen.
(function () {
  'use strict';
  var kBatch = 60;
  function fold(text) {
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  }
  function words(text) {
    return fold(text).split(/[^a-z0-9]+/).filter(function (w) { return w.length > 0; });
  }
  var $ = function (id) { return document.getElementById(id); };
  var search = $('search'), year = $('year'), subject = $('subject'), medium = $('medium');
  var where = $('where'), shown = $('shown'), none = $('none'), cards = $('cards'), more = $('more');
  // [page, picture, title, number, facts, where, where text, words, year, subject, medium]
  var works = JSON.parse($('works').textContent).map(function (w) {
    return { page: w[0], picture: w[1], title: w[2], number: w[3], facts: w[4], where: w[5],
             whereText: w[6], words: ' ' + words(w[7]).join(' '), year: String(w[8]),
             subject: String(w[9]), medium: String(w[10]) };
  });
  var matches = works;
  var rendered = cards.querySelectorAll('.card').length;

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function card(work) {
    var article = element('article', 'card');
    var link = element('a');
    link.href = work.page;
    if (work.picture) {
      var img = element('img');
      img.loading = 'lazy';
      img.src = work.picture;
      img.alt = work.title;
      link.appendChild(img);
    } else {
      link.appendChild(element('div', 'placeholder', 'No picture'));
    }
    article.appendChild(link);
    var h2 = element('h2');
    var titleLink = element('a', '', work.title);
    titleLink.href = work.page;
    h2.appendChild(titleLink);
    article.appendChild(h2);
    article.appendChild(element('p', 'number', work.number));
    article.appendChild(element('p', '', work.facts));
    article.appendChild(element('p', 'where ' + work.where, work.whereText));
    return article;
  }
  // Adds the next cards of the matches, up to count of them in all.
  function renderUpTo(count) {
    var end = Math.min(count, matches.length);
    if (end <= rendered) return;
    var part = document.createDocumentFragment();
    for (var i = rendered; i < end; i++) part.appendChild(card(matches[i]));
    cards.appendChild(part);
    rendered = end;
  }
  function apply() {
    var typed = words(search.value).map(function (w) { return ' ' + w; });
    var y = year.value, s = subject.value, m = medium.value, w = where.value;
    matches = works.filter(function (work) {
      if ((y && work.year !== y) || (s && work.subject !== s) || (m && work.medium !== m) ||
          (w && work.where !== w)) return false;
      for (var t = 0; t < typed.length; t++) if (work.words.indexOf(typed[t]) < 0) return false;
      return true;
    });
    cards.textContent = '';
    rendered = 0;
    renderUpTo(kBatch);
    shown.textContent = matches.length;
    none.hidden = matches.length > 0 || works.length === 0;
  }
  search.addEventListener('input', apply);
  [year, subject, medium, where].forEach(function (select) {
    select.addEventListener('change', apply);
  });
  if ('IntersectionObserver' in window) {
    new IntersectionObserver(function (entries) {
      if (entries.some(function (e) { return e.isIntersecting; })) renderUpTo(rendered + kBatch);
    }, { rootMargin: '1200px' }).observe(more);
  } else {
    renderUpTo(works.length);
  }
  // A print shows every card that matches: a contact sheet of them all.
  window.addEventListener('beforeprint', function () { renderUpTo(matches.length); });
  if (search.value || year.value || subject.value || medium.value || where.value) apply();
})();
)js";

}  // namespace varnolix
