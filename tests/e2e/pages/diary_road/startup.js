// A diary's main road from the page: an encrypted diary is created and
// opened, three entries with an image and an attachment are written, read
// back by date, counted and queried, the password changes, an entry is
// deleted and the entries are listed as text. Every step's answer goes into
// the window title; "q" ends the program.
// The test puts photo.png (3000 bytes) and report.bin (12345 bytes) beside
// the program.
walkTag = 'e2e:diary:';

// Goes on once `ready` holds; gives up after 20 seconds.
function waitFor(ready, then) {
  waitUntil(ready, then, timedOut);
}

function walk() {
  var dir = App_GetExePath();
  var diary = dir + 'diary.db';
  var firstKey = btoa('first pass');
  var secondKey = btoa('second pass');
  var schema = diaryTables().concat([
    {statement: 'INSERT INTO settings(version, settings_json) VALUES(?, ?);', data: ['1', '{}']}
  ]);
  var count = function () { return App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs'); };

  note('create', App_SQLCreate(diary, firstKey, schema, true, 1000));
  note('close', App_SQLClose(diary));
  note('locked', App_SQLIsLocked(diary));
  note('wrongKey', App_SQLOpen(diary, secondKey, false, 1000));
  note('open', App_SQLOpen(diary, firstKey, false, 1000));

  var attachment = {guid: 'att-1', hash: App_GetMD5(dir + 'report.bin'), filepath: dir + 'report.bin',
                    filename: 'report.bin', type: 'application/octet-stream', lowSize: 12345, highSize: 0};
  var image = {guid: 'img-1', hash: App_GetMD5(dir + 'photo.png'), filepath: dir + 'photo.png',
               filename: 'photo.png', type: 'image/png', lowSize: 3000, highSize: 0};
  note('write1', App_SQLWriteArticle(diary, {
    date: '2024-03-05 08:00:00', guid: 'e1', user: 'me', text: 'morning walk',
    attach: JSON.stringify([{filename: 'report.bin', guid: 'att-1'}]), attach_count: 1
  }, '', [], [attachment]));
  note('write2', App_BeginWriteArticle(diary, {
    date: '2024-03-05 21:00:00', guid: 'e2', user: 'me', text: 'evening rain',
    image: JSON.stringify([{filename: 'photo.png', guid: 'img-1'}]), image_count: 1
  }, '', [], [image], [], [], 'write-2', false));
  note('write3', App_BeginWriteArticle(diary, {
    date: '2024-03-07 12:00:00', guid: 'e3', user: 'me', text: 'long walk'
  }, '', [], [], [attachment], [], 'write-3', false));

  // The day comes back through its task; the two writes' results come
  // through theirs, in whichever order the tasks end.
  var popped = [];
  var day = null;
  waitFor(function () { return count() === 3; }, function () {
    App_BeginLoadLog(2024, 3, 5, diary, '', 'as-day', 'load-1', false);
    waitFor(function () {
      var result = App_PopTask();
      if (result && result.type === 5) day = result;
      else if (result) popped.push(result.type + ':' + result.error + ':' + result.tag);
      return day !== null && popped.length >= 2;
    }, afterLoad);
  });

  function afterLoad() {
    note('writes', popped.sort());
    note('day', [day.error, day.loadAs, day.year, day.month, day.day,
                 day.json.map(function (entry) { return entry.guid + '@' + entry.date; })]);
    note('count', count());
    note('days', App_SQLEnumData(diary));
    note('files', App_SQLSelect(diary, 'SELECT guid, size, referred FROM files ORDER BY guid')
        .map(function (row) { return row.guid + ':' + row.size.low + ':' + row.referred.low; }));
    var big = App_SQLSelectFirstAppear(diary, 'SELECT 3000000000 AS big').big;
    note('big', big.high * 4294967296 + (big.low >>> 0));
    note('saved', App_SQLSaveAttachToFile(diary, 'att-1', dir + 'out/report.bin'));

    note('password', App_SQLSetPassword(diary, 'second pass'));
    note('reclose', App_SQLClose(diary));
    note('oldKey', App_SQLOpen(diary, firstKey, false, 1000));
    note('newKey', App_SQLOpen(diary, secondKey, false, 1000));

    App_SQLDeleteArticle(diary, [{guid: 'e1', embeds: []}], 'delete-1', false);
    var deleted = null;
    waitFor(function () { return (deleted = App_PopTask()) !== null; }, function () {
      note('deleted', [deleted.type, deleted.error, deleted.tag, count()]);
      note('left', App_SQLSelect(diary, 'SELECT guid, referred FROM files ORDER BY guid')
          .map(function (row) { return row.guid + ':' + row.referred.low; }));
      note('export', App_SQLOutputToTextFile(diary, 'SELECT DATE(date) AS date, text FROM logs ORDER BY date',
                                             dir + 'export/diary.txt', '$date $text\n', []));
      note('end', App_SQLClose(diary));
      finish();
    });
  }
}

window.startup = function () {
  showAndQuitOnQ();
  walk();
};
