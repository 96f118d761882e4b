// The page's word functions with the program folder's dictionary: the nouns
// of a text, the words of an HTML text, the words of each line and the
// categories from the program folder's category database. The answers go
// into the window title, non-ASCII characters as \u escapes; "q" ends the
// program.
function ascii(value) {
  return JSON.stringify(value).replace(/[^\x20-\x7e]/g, function (c) {
    return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
  });
}

window.startup = function () {
  showAndQuitOnQ();
  var dir = App_GetExePath();
  var steps = [
    'nouns=' + ascii(App_GetNounAndAppearCount('犬と猫と犬', dir)),
    'html=' + ascii(App_GetWordsFromHTML('<p>東京</p>'.split(''), dir)),
    'lines=' + ascii(App_GetWordList('犬\n猫', dir).length),
    'categories=' + ascii(App_GetCategory('犬と猫と東京')),
    'none=' + ascii(App_GetNounAndAppearCount('犬', dir + 'nothing/')),
  ];
  document.title = 'e2e:analysis:' + steps.join(';');
};
