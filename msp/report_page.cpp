/*
 * Builds the report's single HTML page. It has a heading with the volume and flagged counts, a
 * colour legend of the rater folders, and a sortable table with one row per volume. Below come the
 * agreement plots, given as ready-made markup, and one block per volume with its picture or the
 * reason it has none. The columns compare each later folder with the first folder only. Rows and
 * blocks share an index, so row i's data-target "vi" names the id carried by block i's picture or
 * problem paragraph; the embedded script scrolls there on a click. Text from folders, volumes and
 * notes goes through EscapeMarkup.
 */
#include "msp/report_page.h"

#include "marking/points/fixed_format.h"
#include "msp/report_markup.h"
#include "msp/volume_picture.h"

namespace {

// Marks the sort direction on headers by their data-dir attribute, which the script sets, and
// colours the last cell, the flag column, of rows with class flagged.
const char kStyle[] = R"(body{font:14px sans-serif;margin:8px;background:#fff;color:#222}
h1{font-size:20px}h2{font-size:17px;margin-top:28px}
.swatch{display:inline-block;width:12px;height:12px;margin-right:4px;border:1px solid #444}
.legend span{margin-right:16px}
table{border-collapse:collapse}th,td{border:1px solid #ccc;padding:2px 6px;text-align:left}
th{cursor:pointer;background:#eee;user-select:none}th[data-dir=asc]::after{content:" \25B2"}
th[data-dir=desc]::after{content:" \25BC"}tbody tr{cursor:pointer}tbody tr:hover{background:#f4f4ff}
tr.flagged td:last-child{color:#b00;font-weight:bold}
.plots{display:flex;flex-wrap:wrap;gap:8px}.plot{background:#fff;border:1px solid #ddd}
.plot-title{font-size:13px}.tick,.level{font-size:11px;fill:#444}
.volume{margin:0 0 24px 0}.volume img.picture{display:block;background:#000}
.volume h3{font-size:14px;margin:4px 0}.flags{color:#b00;font-weight:bold}.problem{color:#b00}
.volume ul{margin:4px 0;padding-left:20px})";

// The page's own script: sorts the table, goes to a row's picture, and records each picture's
// natural size (data-natural) and any error (on the body) so that a test can read them back.
const char kScript[] = R"(
(function () {
  var errors = 0;
  window.addEventListener('error', function () {
    document.body.setAttribute('data-errors', String(++errors));
  });
  var table = document.getElementById('volumes');
  var headers = table.tHead.rows[0].cells;
  function key(row, column) {
    var cell = row.cells[column];
    var sort = cell.getAttribute('data-sort');
    return sort !== null ? sort : cell.textContent;
  }
  function compare(a, b) {
    var x = parseFloat(a), y = parseFloat(b);
    var xn = a !== '' && !isNaN(x), yn = b !== '' && !isNaN(y);
    if (xn && yn) return x - y;
    if (xn !== yn) return xn ? -1 : 1;
    if (a === '' || b === '') return a === '' ? (b === '' ? 0 : 1) : -1;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  function sortBy(column) {
    var header = headers[column];
    var dir = header.getAttribute('data-dir') === 'asc' ? 'desc' : 'asc';
    for (var i = 0; i < headers.length; ++i) headers[i].removeAttribute('data-dir');
    header.setAttribute('data-dir', dir);
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var c = compare(key(a, column), key(b, column));
      if (c === 0) c = Number(a.getAttribute('data-order')) - Number(b.getAttribute('data-order'));
      else if (dir === 'desc') c = -c;
      return c;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  }
  Array.prototype.forEach.call(headers, function (header, column) {
    header.addEventListener('click', function () { sortBy(column); });
  });
  Array.prototype.forEach.call(table.tBodies[0].rows, function (row) {
    row.addEventListener('click', function () {
      var target = document.getElementById(row.getAttribute('data-target'));
      if (target) target.scrollIntoView();
    });
  });
  Array.prototype.forEach.call(document.querySelectorAll('img.picture'), function (img) {
    function seen() {
      var box = img.getBoundingClientRect();
      img.setAttribute('data-natural', img.naturalWidth + 'x' + img.naturalHeight);
      img.setAttribute('data-at', Math.round(box.left + window.scrollX) + ',' +
                                  Math.round(box.top + window.scrollY));
    }
    img.addEventListener('load', seen);
    img.addEventListener('error', function () { img.setAttribute('data-natural', 'error'); });
    if (img.complete && img.naturalWidth > 0) seen();
  });
  // ?click=N,M,... clicks those headers in turn once the page is ready, as a reader would (the
  // browser test uses it).
  var clicks = /[?&]click=([\d,]+)/.exec(location.search);
  if (clicks) clicks[1].split(',').forEach(function (n) { if (headers[n]) headers[n].click(); });
  document.body.setAttribute('data-ready', 'yes');
})();
)";

std::string Figure(double value, int decimals) {
  return FixedForDisplay(value, decimals);
}

// Each folder index takes its colour from FolderColour, so one swatch marks a folder both in the
// legend and in every volume block.
std::string Swatch(size_t folder) {
  const RgbColour c = FolderColour(folder);
  return "<span class=\"swatch\" style=\"background:rgb(" + std::to_string(c.red) + "," +
         std::to_string(c.green) + "," + std::to_string(c.blue) + ")\"></span>";
}

// The pair (0, other) of `agreement`, measured, or null.
const PairAgreement* AgainstFirst(const VolumeAgreement& agreement, size_t other) {
  // Only measured pairs against folder 0 count; pairs between two later folders are never shown.
  for (const PairAgreement& pair : agreement.pairs) {
    if (pair.first == 0 && pair.second == other && pair.result == PairResult::kMeasured)
      return &pair;
  }
  return nullptr;
}

// The optional sort key goes into data-sort, which the script compares instead of the shown text,
// so a cell showing 1.23 sorts by its six-decimal value. In ascending order, numbers come before
// text, and empty cells come last.
std::string Cell(const std::string& text, const std::string& sort = "") {
  return "<td" + (sort.empty() ? std::string() : " data-sort=\"" + EscapeMarkup(sort) + "\"") +
         ">" + EscapeMarkup(text) + "</td>";
}

std::string Distance(const PairAgreement& pair) {
  const MarkingComparison& c = pair.comparison;
  // A pair whose planes' distance was not measured shows words instead of a number.
  if (!c.planes.measured) return "not measured";
  return Figure(c.planes.mean, 2) + (c.in_millimetres ? " mm" : " voxels");
}

std::string VolumeName(const ReportedVolume& v) {
  // Falls back to the point file when the agreement names no volume path.
  return v.agreement.volume.empty() ? v.agreement.point_file : v.agreement.volume;
}

std::string TableRow(const ReportedVolume& v, size_t index, size_t folders) {
  // data-order keeps the input index, so the script can break ties by it and restore a stable
  // order; only rows with flags get the flagged class.
  std::string row = "<tr data-order=\"" + std::to_string(index) + "\" data-target=\"v" +
                    std::to_string(index) + "\"" + (v.flags.empty() ? "" : " class=\"flagged\"") +
                    ">" + Cell(VolumeName(v));
  // Two cells per later folder, empty when its pair with the first was not measured, so every row
  // has as many cells as the header.
  for (size_t other = 1; other < folders; ++other) {
    const PairAgreement* pair = AgainstFirst(v.agreement, other);
    if (pair == nullptr) {
      row += Cell("") + Cell("");
      continue;
    }
    // Shown with two decimals but sorted by six, so rows that look equal still sort by their true
    // angle.
    row += Cell(Figure(pair->comparison.angle_degrees, 2), Figure(pair->comparison.angle_degrees, 6));
    row += pair->comparison.planes.measured
               ? Cell(Distance(*pair), Figure(pair->comparison.planes.mean, 6))
               : Cell(Distance(*pair));
  }
  row += v.has_similarity ? Cell(Figure(v.similarity, 3), Figure(v.similarity, 6)) : Cell("");
  std::string flags;
  for (const std::string& flag : v.flags) flags += (flags.empty() ? "" : "; ") + flag;
  // A volume with a problem also shows "no picture" in its flag cell, even when it has no flags
  // and so no flagged class.
  if (!v.problem.empty()) flags += (flags.empty() ? "" : "; ") + std::string("no picture");
  return row + Cell(flags) + "</tr>\n";
}

std::string VolumeBlock(const ReportedVolume& v, size_t index,
                        const std::vector<RaterFolder>& folders) {
  std::string out = "<div class=\"volume\">\n<h3>" + EscapeMarkup(VolumeName(v)) + "</h3>\n";
  // Either the picture or the problem paragraph carries id "v<index>", so a row's click finds a
  // target in both cases.
  if (!v.picture.empty()) {
    out += "<img class=\"picture\" id=\"v" + std::to_string(index) + "\" loading=\"lazy\" src=\"" +
           EscapeMarkup(v.picture) + "\" width=\"" + std::to_string(v.picture_width) +
           "\" height=\"" + std::to_string(v.picture_height) + "\" alt=\"" +
           EscapeMarkup(VolumeName(v)) + "\">\n";
  } else {
    out += "<p class=\"problem\" id=\"v" + std::to_string(index) + "\">No picture: " +
           EscapeMarkup(v.problem) + "</p>\n";
  }
  out += "<ul>\n<li>point file " + EscapeMarkup(v.agreement.point_file) + "</li>\n";
  for (size_t f = 0; f < folders.size(); ++f) {
    // Folders that did not mark this volume are left out of the list.
    if (!v.agreement.marked[f]) continue;
    out += "<li>" + Swatch(f) + EscapeMarkup(folders[f].rater);
    // The first folder is the reference the others are measured against, so it has no figures of
    // its own; a later folder without a measured pair shows only its name.
    if (f == 0) {
      out += " (the first)";
    } else if (const PairAgreement* pair = AgainstFirst(v.agreement, f)) {
      out += ": " + Figure(pair->comparison.angle_degrees, 2) + "&deg;, " +
             EscapeMarkup(Distance(*pair)) + " from " + EscapeMarkup(folders[0].rater);
    }
    out += "</li>\n";
  }
  if (v.has_similarity) out += "<li>mirror similarity " + Figure(v.similarity, 3) + "</li>\n";
  for (const std::string& note : v.notes) out += "<li>" + EscapeMarkup(note) + "</li>\n";
  out += "</ul>\n";
  for (const std::string& flag : v.flags) {
    out += "<p class=\"flags\">Flagged: " + EscapeMarkup(flag) + "</p>\n";
  }
  return out + "</div>\n";
}

}  // namespace

std::string ReportPageHtml(const std::vector<RaterFolder>& folders,
                           const std::vector<ReportedVolume>& volumes,
                           const std::vector<PairPlots>& plots, const ReportSettings& settings) {
  size_t flagged = 0;
  // Counts a volume as flagged when it has a flag or a problem, e.g. two flagged volumes and one
  // without a picture give "3 flagged".
  for (const ReportedVolume& v : volumes) flagged += v.flags.empty() && v.problem.empty() ? 0 : 1;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Mid-sagittal planes: report</title>\n<style>\n" +
      std::string(kStyle) + "\n</style>\n</head>\n<body>\n<h1>Mid-sagittal planes: " +
      std::to_string(volumes.size()) + (volumes.size() == 1 ? " volume" : " volumes") + ", " +
      std::to_string(flagged) + " flagged</h1>\n<p class=\"legend\">";
  for (size_t f = 0; f < folders.size(); ++f) {
    out += "<span>" + Swatch(f) + EscapeMarkup(folders[f].rater) + " (" +
           EscapeMarkup(folders[f].path) + ")</span>";
  }
  // Volumes are written in the order given, so any flagged-first order comes from the caller.
  out += "</p>\n<p>Flagged when two folders' planes are more than " +
         Figure(settings.flag_degrees, 2) + "&deg; or " + Figure(settings.flag_mm, 2) +
         " mm apart, or a proposal's mirror similarity is below the reliable one; volumes without "
         "a picture are flagged too. Flagged volumes come first.</p>\n";

  out += "<table id=\"volumes\">\n<thead><tr><th>volume</th>";
  // Two header cells per later folder, named against the first, matching the cells TableRow
  // writes.
  for (size_t other = 1; other < folders.size(); ++other) {
    const std::string pair = EscapeMarkup(folders[other].rater + " vs " + folders[0].rater);
    out += "<th>" + pair + " angle (&deg;)</th><th>" + pair + " distance</th>";
  }
  out += "<th>similarity</th><th>flag</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < volumes.size(); ++i) out += TableRow(volumes[i], i, folders.size());
  out += "</tbody>\n</table>\n";

  // The Agreement heading appears only when there are plots; each pair's three plot strings are
  // inserted as they are, as markup.
  if (!plots.empty()) out += "<h2>Agreement</h2>\n";
  for (const PairPlots& pair : plots) {
    out += "<h3>" + EscapeMarkup(pair.title) + "</h3>\n<div class=\"plots\">\n" + pair.angles +
           pair.distances + pair.offsets + "</div>\n";
  }
  out += "<h2>Volumes</h2>\n";
  for (size_t i = 0; i < volumes.size(); ++i) out += VolumeBlock(volumes[i], i, folders);
  // The script sits at the end of the body because it looks up the table, its rows and the
  // pictures at once, when it runs.
  return out + "<script>" + kScript + "</script>\n</body>\n</html>\n";
}
