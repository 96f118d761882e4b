// The analyser's dictionaries, loaded once per process for each option set
// and shared by every tagger made from them, on any thread.
//
// Loading a dictionary takes far longer than tagging a short text, and every
// page call and task pass asks for a tagger, so the loaded model is kept.
// Each request checks the files the options name (device, inode, size and
// modification time): a file replaced or rewritten since the load makes the
// next request load the model again. Taggers still holding the old model keep
// it alive until they end.
#ifndef VELMORA_ANALYSIS_MECAB_MODELS_H_
#define VELMORA_ANALYSIS_MECAB_MODELS_H_

#include <memory>
#include <string>
#include <vector>

namespace MeCab {
class Model;
}

namespace quorvane {

// The model for `arguments` (the options after the program name, as
// MecabTaggerArguments gives them), or null when the analyser refuses them or
// a dictionary it loads is not in UTF-8. A refusal is not kept: the next
// request tries again. Safe to call from several threads at once; taggers
// made from the model are used by one thread each.
std::shared_ptr<MeCab::Model> SharedMecabModel(const std::vector<std::string>& arguments);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_MECAB_MODELS_H_
