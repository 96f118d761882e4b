// Word analysis and regular expressions for the page: categories, the inline
// tag names, the nouns and words of a text, a POSIX match and test; and the
// launchers of the article category task and of the word analyses.
#ifndef VELMORA_BRIDGE_TEXT_ANALYSIS_HANDLERS_H_
#define VELMORA_BRIDGE_TEXT_ANALYSIS_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue AppGetCategory(AppCall& call);
PageValue AppGetIgnorableTags(AppCall& call);
PageValue AppGetNounAndAppearCount(AppCall& call);
PageValue AppGetWordList(AppCall& call);
PageValue AppGetWordsFromHtml(AppCall& call);
PageValue AppRegex(AppCall& call);
PageValue AppRegexTest(AppCall& call);

PageValue AppBeginGetArticleCategory(AppCall& call);
PageValue AppBeginSearchAutoComplete(AppCall& call);
PageValue AppBeginSearchRelatedWords(AppCall& call);
PageValue AppBeginSearchTrendWords(AppCall& call);
PageValue AppBeginSearchWordGraph(AppCall& call);
PageValue AppBeginSearchRecentTags(AppCall& call);
PageValue AppBeginUserProfile(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TEXT_ANALYSIS_HANDLERS_H_
