// The demo page's start-up script: it runs in the start page before that page
// has finished loading; the host calls startup() once it has.
(function () {
  'use strict';

  function call(name) {
    var fn = window[name];
    if (typeof fn !== 'function') return '(' + name + ' is not available)';
    try {
      var value = fn.apply(null, Array.prototype.slice.call(arguments, 1));
      return value === undefined ? 'undefined' : JSON.stringify(value);
    } catch (e) {
      return 'exception: ' + e;
    }
  }

  function row(label, value) {
    var tr = document.createElement('tr');
    var th = document.createElement('th');
    var td = document.createElement('td');
    th.textContent = label;
    td.textContent = value;
    tr.appendChild(th);
    tr.appendChild(td);
    return tr;
  }

  window.startup = function () {
    document.title = 'Velmora demo';
    document.body.style.font = '14px sans-serif';
    document.body.style.margin = '24px';
    var heading = document.createElement('h1');
    heading.textContent = 'Velmora demo page';
    document.body.appendChild(heading);

    var table = document.createElement('table');
    table.appendChild(row('App_GetExePath()', call('App_GetExePath')));
    table.appendChild(row('App_GetCipher("diary")', call('App_GetCipher', 'diary')));
    var folder = typeof App_GetExePath === 'function' ? App_GetExePath() : '';
    table.appendChild(row('App_LoadText(archive: hello.txt)',
        call('App_LoadText', folder + 'velmora-source.dat?hello.txt:')));
    table.appendChild(row('App_GetTaskCount(0)', call('App_GetTaskCount', 0)));
    document.body.appendChild(table);

    var close = document.createElement('button');
    close.textContent = 'Close';
    close.onclick = function () { App_Close(); };
    document.body.appendChild(close);

    App_SetWindowAlpha(255);
    App_SetWindowVisible(true);
  };

  // The window's close button asks the page.
  window.onAppClose = function () { App_Close(); };
})();
