// Screen capture and drag and drop from the page, step by step. The test
// writes "command.txt" beside the program ("<step>:<name>:<JSON arguments>");
// the page runs each new step once and reports "e2e:cap:<step>:<result>" in
// its title. Callbacks are logged; the "log" step reports the log.
var dir = App_GetExePath();
var log = [];
var diaryKey = btoa('drag pass');
// Whether a drag has moved over the page since the log was last cleared.
var dragSeen = false;

function report(step, text) {
  document.title = 'e2e:cap:' + step + ':' + text;
}

window.onAppBeforeCaptureScreen = function () { log.push('before'); };
window.onAppCaptureScreenComplete = function () { log.push('complete'); };
window.onAppPreventCapture = function (mode) { log.push('prevented ' + mode); };
window.onAppCaptureScreen = function (mode, width, height, image, last) {
  var bytes = atob(image.data);
  var colours = {};
  var opaque = true;
  for (var i = 0; i < bytes.length; i += 4) {
    var rgb = ((bytes.charCodeAt(i) << 16) | (bytes.charCodeAt(i + 1) << 8) | bytes.charCodeAt(i + 2)).toString(16);
    colours[rgb] = true;
    if (bytes.charCodeAt(i + 3) !== 255) opaque = false;
  }
  log.push('result ' + mode + ' ' + width + 'x' + height + ' bytes=' + bytes.length +
           ' colours=' + Object.keys(colours).sort().join(',') + ' opaque=' + opaque + ' last=' + last);
};
window.onAppGetDropFiles = function (files, first, second, tag) {
  log.push('drop ' + JSON.stringify([files, first, second, tag]));
};

var steps = {
  call: function (step, list) {
    window[list[0]].apply(null, list.slice(1));
    report(step, 'done');
  },
  log: function (step) { report(step, log.join('|')); },
  clear: function (step) { log = []; dragSeen = false; report(step, 'done'); },
  // [size]: an encrypted diary holding report.bin as the stored file "att-1".
  diary: function (step, list) {
    var diary = dir + 'diary.db';
    var schema = diaryTables().concat([
      {statement: 'INSERT INTO settings(version, settings_json) VALUES(?, ?);', data: ['1', '{}']}
    ]);
    var attachment = {guid: 'att-1', hash: App_GetMD5(dir + 'report.bin'), filepath: dir + 'report.bin',
                      filename: 'report.bin', type: 'application/octet-stream',
                      lowSize: list[0], highSize: 0};
    var made = App_SQLCreate(diary, diaryKey, schema, true, 1000) &&
               App_SQLWriteArticle(diary, {
                 date: '2024-03-05 08:00:00', guid: 'e1', user: 'me', text: 'walk',
                 attach: JSON.stringify([{filename: 'report.bin', guid: 'att-1'}]), attach_count: 1
               }, '', [], [attachment]);
    report(step, 'diary=' + made);
  },
  // ["file name"]: drags the stored file out under that name.
  drag: function (step, list) {
    App_BeginDrag(dir + 'diary.db', diaryKey, 'att-1', list[0]);
    report(step, 'done');
  }
};

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.style.margin = '0';
  // Files dropped here stay with the page; the browser must not open them.
  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    if (!dragSeen) log.push('drag over');
    dragSeen = true;
  });
  document.addEventListener('drop', function (e) { e.preventDefault(); });
  document.body.innerHTML = '<div style="width:100%;height:400px;background:#fff">drop here</div>';
  report(0, 'ready');
  runSteps(steps);
};
