// Popup commands from the main page, step by step. The test writes
// "command.txt" beside the program ("<step>:<name>" or "<step>:<name>:<JSON
// arguments>"); the page runs each new step once and reports
// "e2e:popup:<step>:<result>" in its title.
var waiting = {};  // callback name -> function(arguments array)

function report(step, text) {
  document.title = 'e2e:popup:' + step + ':' + text;
}

// Every answer the steps wait for goes through here.
function answer(name) {
  return function () {
    var args = Array.prototype.slice.call(arguments);
    var handle = waiting[name];
    if (handle) {
      delete waiting[name];
      handle(args);
    }
  };
}
['onAppCreatePopupWindow', 'onAppPopupSetSize', 'onAppPopupSetPosition', 'onAppPopupClickDate',
 'onAppPopupLinkHoverEnter', 'onAppPopupKeydown', 'onAppPopupEvent', 'onAppPopupClose',
 'onAppAskWindowCount'].forEach(function (name) { window[name] = answer(name); });

var steps = {
  open: function (step) {
    waiting.onAppCreatePopupWindow = function (a) { report(step, 'created=' + a.join(',')); };
    App_SetPopupNextGUID('p1');
    window.open('popup.html');
  },
  // [width, height]; 100.2 x 50 when not given.
  size: function (step, list) {
    waiting.onAppPopupSetSize = function (a) { report(step, 'size=' + a.join(',')); };
    App_SetPopupSize('p1', list.length ? list[0] : 100.2, list.length ? list[1] : 50);
  },
  position: function (step) {
    waiting.onAppPopupSetPosition = function (a) { report(step, 'pos=' + a.join(',')); };
    App_SetPopupPosition('p1', 30, 40);
  },
  move: function (step) {
    waiting.onAppPopupSetPosition = function (a) { report(step, 'pos=' + a.join(',')); };
    App_SetPopupPosition('p1', 200, 150);
  },
  show: function (step) {
    App_ShowPopup('p1', true);
    report(step, 'done');
  },
  alpha: function (step) {
    App_SetPopupAlpha('p1', 128);
    report(step, 'done');
  },
  relay: function (step) {
    var date = null;
    waiting.onAppPopupClickDate = function (a) { date = a.join('-'); };
    waiting.onAppPopupLinkHoverEnter = function (a) { report(step, 'date=' + date + ';link=' + JSON.stringify(a)); };
    App_PopupExecuteJavaScript('p1',
        'App_OnPopupClickDate(2024, 3, 15); App_OnPopupLinkHoverEnter(1, 2, "c", "it\'s \\"q\\"\\n");');
  },
  subclass: function (step) {
    var key = null, page = null;
    function done() { if (key !== null && page !== null) report(step + 'k', 'key=' + key + ';page=' + page); }
    waiting.onAppPopupKeydown = function (a) { key = a.join(','); done(); };
    waiting.onAppPopupEvent = function (a) { page = a.join(','); done(); };
    App_SetPopupSubClass('p1');
    report(step, 'ready');
  },
  close: function (step) {
    waiting.onAppPopupClose = function (a) {
      waiting.onAppAskWindowCount = function (c) { report(step, 'closed=' + a[0] + ';count=' + c[0]); };
      App_AskWindowCount();
    };
    App_ClosePopup('p1');
  }
};

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.innerHTML = '<p>popups</p>';
  report(0, 'ready');
  runSteps(steps);
};
