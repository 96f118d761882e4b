// The entry and attachment launchers hand the page's arguments to their
// launcher in the task's own order; equal loads are not started twice; the
// descriptor lists of the search launchers keep only whole descriptors.
#include "bridge/entry_launcher_handlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/argument_adapter.h"
#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

// A task that does nothing, so that a launch succeeds without real work.
class IdleTask : public Task {
 public:
  // Run returns at once, so a launched IdleTask does no work.
  explicit IdleTask(TaskType type) : Task(type) {}
  void Run(TaskManagerAbstract* /*core*/) override {}
};

std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }

class EntryLauncherTest : public testing::DiaryScriptTest {
 protected:
  // Replaces a kind's factory with one that keeps the request.
  template <typename Request>
  std::shared_ptr<std::optional<Request>> Capture(bool build_task = true) {
    // The optional lives in a shared_ptr so the registered factory and the test see the same slot.
    // When build_task is false, the factory still records the request but returns no task, and the
    // launcher then answers false.
    auto captured = std::make_shared<std::optional<Request>>();
    // Registering again for the same Request replaces the earlier factory, and the text-file test
    // relies on that.
    core().task_factories().Register<Request>(
        [captured, build_task](Request&& request) -> std::unique_ptr<Task> {
          *captured = std::move(request);
          if (!build_task) return nullptr;
          return std::make_unique<IdleTask>(Request::kType);
        });
    return captured;
  }
};

TEST_F(EntryLauncherTest, WriteArticleReadsItsFourFileListsInOrder) {
  auto captured = Capture<WriteArticleRequest>();
  EXPECT_EQ(Run("App_BeginWriteArticle('d.db', {date: '2024-01-02', count: 3000000000, ok: true},"
                " 'e-1',"
                " [{guid: 'gone'}],"
                " [{guid: 'img', hash: 'h1', filepath: '/p/a.png', filename: 'a.png', lowSize: -5,"
                "   highSize: 1, type: 'image/png', base64: 'AAAA'}],"
                " [5, {guid: 7, lowSize: 1.5, highSize: 3000000000, type: '\u6587\u66f8'}],"
                " [],"
                " 'tag-\u65e5', true)"),
            "true");
  ASSERT_TRUE(captured->has_value());
  const WriteArticleRequest& request = **captured;
  EXPECT_EQ(request.path, u"d.db");
  EXPECT_EQ(request.guid, "e-1");
  EXPECT_EQ(request.tag, u"tag-\u65e5");
  EXPECT_TRUE(request.priority);
  // The entry as a value tree: a number past int32 but within uint32 keeps its 32 bits.
  ASSERT_NE(request.entry, nullptr);
  // 3000000000 does not fit in int32, so it keeps its low 32 bits read as signed: 3000000000 minus
  // 4294967296 gives -1294967296.
  EXPECT_EQ(request.entry->dump(), R"({"count":-1294967296,"date":"2024-01-02","ok":true})");

  ASSERT_EQ(request.removed_files.size(), 1u);
  EXPECT_EQ(request.removed_files[0].guid, "gone");
  ASSERT_EQ(request.further_files.size(), 1u);
  const ArticleFileEntry& image = request.further_files[0];
  EXPECT_EQ(image.guid, "img");
  EXPECT_EQ(image.hash, "h1");
  EXPECT_EQ(image.filepath, "/p/a.png");
  EXPECT_EQ(image.filename, "a.png");
  // A negative size is passed through unchanged.
  EXPECT_EQ(image.lowSize, -5);
  EXPECT_EQ(image.highSize, 1);
  EXPECT_EQ(image.type, u"image/png");
  EXPECT_EQ(image.base64, "AAAA");
  // Every element is one record: a number is an empty one; values of the
  // wrong kind (a numeric guid, sizes that are no int32) read as empty or 0.
  ASSERT_EQ(request.attachments.size(), 2u);
  // The bare number 5 still yields a record, with every field left empty or zero.
  EXPECT_EQ(request.attachments[0].guid, "");
  EXPECT_EQ(request.attachments[0].lowSize, 0);
  EXPECT_EQ(request.attachments[1].guid, "");
  EXPECT_EQ(request.attachments[1].lowSize, 0);
  // Unlike in the entry tree, a file size of 3000000000 does not wrap here but reads as 0, just as
  // 1.5 does.
  EXPECT_EQ(request.attachments[1].highSize, 0);
  // A field of the wrong kind does not drop the record, so its valid type is still read.
  EXPECT_EQ(request.attachments[1].type, u"\u6587\u66f8");
  // An empty array gives an empty list.
  EXPECT_TRUE(request.embedded_files.empty());
}

TEST_F(EntryLauncherTest, WriteArticleAnswersFalseWhenItCannotLaunch) {
  auto captured = Capture<WriteArticleRequest>(/*build_task=*/false);
  EXPECT_EQ(Run("App_BeginWriteArticle('d.db', {}, '', [], [], [], [], 't', false)"), "false");
  // The factory was reached, so the false answer comes from the missing task and not from the
  // arguments.
  EXPECT_TRUE(captured->has_value());
  captured->reset();
  // A tenth argument makes the call bad, and this row answers false for it, just as it does for a
  // failed launch.
  EXPECT_EQ(Run("App_BeginWriteArticle('d.db', {}, '', [], [], [], [], 't', false, 1)"), "false");
  EXPECT_FALSE(captured->has_value()) << "a bad call launches nothing";
}

TEST_F(EntryLauncherTest, LoadLogLoadImageAndSaveAttachPassTheirArgumentsInOrder) {
  auto log = Capture<LoadLogRequest>();
  auto image = Capture<LoadImageRequest>();
  // Each request kind has its own factory, so all three captures stay active together.
  auto save = Capture<SaveAttachRequest>();

  EXPECT_EQ(Run("App_BeginLoadLog(2024, 2, 29, 'd.db', 'second', 'as', 'tag', true)"), "true");
  ASSERT_TRUE(log->has_value());
  EXPECT_EQ((**log).year, 2024);
  EXPECT_EQ((**log).month, 2);
  EXPECT_EQ((**log).day, 29);
  EXPECT_EQ(Utf8((**log).path), "d.db");
  EXPECT_EQ(Utf8((**log).second_text), "second");
  EXPECT_EQ(Utf8((**log).load_as), "as");
  EXPECT_EQ(Utf8((**log).tag), "tag");
  EXPECT_TRUE((**log).priority);

  EXPECT_EQ(Run("App_BeginLoadImage('d.db', 'g-1', 'user', true, 'kept', false)"), "true");
  ASSERT_TRUE(image->has_value());
  EXPECT_EQ(Utf8((**image).path), "d.db");
  EXPECT_EQ(Utf8((**image).guid), "g-1");
  EXPECT_EQ(Utf8((**image).user_name), "user");
  EXPECT_TRUE((**image).read_flag);
  EXPECT_EQ(Utf8((**image).text), "kept");
  EXPECT_FALSE((**image).priority);

  EXPECT_EQ(Run("App_BeginSaveAttach('d.db', 'g-2', '/out/file.bin', 'anything', true)"), "true");
  ASSERT_TRUE(save->has_value());
  EXPECT_EQ(Utf8((**save).path), "d.db");
  EXPECT_EQ(Utf8((**save).guid), "g-2");
  EXPECT_EQ(Utf8((**save).destination), "/out/file.bin");
  EXPECT_EQ(Utf8((**save).unused_text), "anything");
  EXPECT_TRUE((**save).priority);
}

TEST_F(EntryLauncherTest, LoadTextFileHasAShortAndALongForm) {
  // A kind that builds no task: nothing can be launched.
  auto captured = Capture<LoadTextFileRequest>(/*build_task=*/false);
  EXPECT_EQ(Run("App_BeginLoadTextFile('/data/a.json', true, 'tag', false)"), "false");

  // Capturing again swaps in a factory that builds a task, so the same call now answers true.
  captured = Capture<LoadTextFileRequest>();
  EXPECT_EQ(Run("App_BeginLoadTextFile('/data/a.json', true, 'tag', false)"), "true");
  ASSERT_TRUE(captured->has_value());
  EXPECT_EQ(Utf8((**captured).path), "/data/a.json");
  // The short form leaves password, member and target empty and fixes the mode to load.
  EXPECT_EQ((**captured).password, u"");
  EXPECT_EQ((**captured).member, u"");
  EXPECT_TRUE((**captured).as_json);
  EXPECT_EQ((**captured).target, u"");
  EXPECT_EQ(Utf8((**captured).mode), "load");
  EXPECT_EQ(Utf8((**captured).tag), "tag");
  EXPECT_FALSE((**captured).priority);

  captured->reset();
  EXPECT_EQ(Run("App_BeginLoadTextFile('/data/b.zip', 'member.txt', 'cGFzcw==', false, 'four',"
                " 'copy unite', 'tag-2', true)"),
            "true");
  ASSERT_TRUE(captured->has_value());
  EXPECT_EQ(Utf8((**captured).path), "/data/b.zip");
  // The second argument lands in password and the third in member, whatever their text looks like.
  EXPECT_EQ(Utf8((**captured).password), "member.txt");
  EXPECT_EQ(Utf8((**captured).member), "cGFzcw==");
  EXPECT_FALSE((**captured).as_json);
  EXPECT_EQ(Utf8((**captured).target), "four");
  EXPECT_EQ(Utf8((**captured).mode), "copy unite");
  EXPECT_EQ(Utf8((**captured).tag), "tag-2");
  EXPECT_TRUE((**captured).priority);

  // Five to seven arguments fit neither form.
  captured->reset();
  for (const char* call : {"App_BeginLoadTextFile('/a', true, 'tag', false, 'x')",
                           "App_BeginLoadTextFile('/a', 'm', 'p', true, 'four', 'load')",
                           "App_BeginLoadTextFile('/a', 'm', 'p', true, 'four', 'load', 'tag')",
                           "App_BeginLoadTextFile('/a', 'not a bool', 'tag', false)"}) {
    // Calls that match neither argument layout, or that give a string where the short form needs a
    // boolean, answer undefined and never reach the factory.
    EXPECT_EQ(Run(call), "undefined") << call;
  }
  EXPECT_FALSE(captured->has_value());
}

// The real load tasks: a second load of a day or an image already in hand
// starts nothing and answers true.
TEST_F(EntryLauncherTest, EqualLoadsAreNotStartedTwice) {
  // Creates the diary with the fixture's schema, then inserts one log row and one file row so the
  // real load tasks have something to read.
  ASSERT_EQ(Run("App_SQLCreate(diary, '', schema, true, 1000)"), "true");
  ASSERT_EQ(
      Run("App_SQLExeStatement(diary, [{statement: \"INSERT INTO logs(date, guid, text) "
          "VALUES('2024-06-01 10:00:00', 'e1', 'day')\"}, {statement: \"INSERT INTO "
          "files(guid, type, size, hash, referred, blob) VALUES('f1', 'text/plain', 3, 'h', 1, "
          "x'616263')\"}], true)"),
      "true");
  // The first load finishes and its result waits in the queue. The second asks for the same day
  // with a different load_as and priority, and it is answered true without queuing anything.
  EXPECT_EQ(Run("App_BeginLoadLog(2024, 6, 1, diary, '', 'a', 't', false);"
                "App_TestWaitIdle();"
                "App_BeginLoadLog(2024, 6, 1, diary, '', 'b', 't', true)"),
            "true");
  EXPECT_EQ(Run("App_GetTaskCount()"), "1");
  // json.length is 1 for the single log row inserted above, and loadAs a shows which of the two
  // requests produced the result.
  EXPECT_EQ(Json("var r = App_PopTask(); [r.type, r.loadAs, r.json.length]"), R"([5,"a",1])")
      << "the earlier result is the one delivered";

  // Here the second image load is made before any wait, so the equal request arrives while the
  // first is still in hand.
  EXPECT_EQ(Run("App_BeginLoadImage(diary, 'f1', 'me', false, '', false);"
                "App_BeginLoadImage(diary, 'f1', 'me', false, '', true)"),
            "true");
  EXPECT_EQ(Run("App_TestWaitIdle(); App_GetTaskCount()"), "1");
  // Expects error 0, the base64 of the three-byte blob stored for f1, and the row's type as
  // imageType.
  EXPECT_EQ(Json("var r = App_PopTask(); [r.type, r.error, r.base64, r.imageType]"),
            R"([6,0,"YWJj","text/plain"])");
  // Only one result was queued, so the queue is now empty.
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

// A search launcher's descriptor list as the launcher receives it.
PageValue DescribeSources(AppCall& call) {
  // Writes each descriptor as [file|cipher|userName] in list order, so a single string shows which
  // entries survived and how many.
  std::string text;
  for (const DataSource& source : ToDataSources(call.Value(0))) {
    text += "[" + WideToUtf8(source.file) + "|" + WideToUtf8(source.cipher) + "|" +
            WideToUtf8(source.userName) + "]";
  }
  return PageValue::StringUtf8(text);
}

// A test-only row that runs DescribeSources with the argument handling the search launchers use
// for descriptor lists.
constexpr AppFunctionEntry kSourceRows[] = {
    Launcher("App_TestSources", "Dsb", BadCall::kUndefined, &DescribeSources),
};

TEST_F(EntryLauncherTest, DescriptorListsKeepOnlyWholeDescriptors) {
  InstallExtraRows(context_.get(), handler_, kSourceRows);
  // Of the four elements, only the first has all three keys as strings. The number 5, the element
  // missing userName and the one with a numeric userName are all dropped.
  EXPECT_EQ(
      Run("App_TestSources([{file: '/a.db', cipher: '', userName: 'me'}, 5,"
          " {file: '/b.db', cipher: 'c'}, {file: '/c.db', cipher: 'c', userName: 1}], 'x', true)"),
      "[/a.db||me]");
  EXPECT_EQ(Run("App_TestSources([5, {file: '/b.db', cipher: 'c'},"
                " {file: '/c.db', cipher: 'c', userName: 1}], 'x', true)"),
            "undefined")
      << "nothing is launched without a whole descriptor";
  // An empty list counts as having no whole descriptor.
  EXPECT_EQ(Run("App_TestSources([], 'x', true)"), "undefined");
  // Keys are read in order and reading stops at the first that is no string.
  EXPECT_EQ(Run("var reads = [];"
                "var probe = {get file() { reads.push('file'); return 1; },"
                " get cipher() { reads.push('cipher'); return ''; },"
                " get userName() { reads.push('userName'); return ''; }};"
                "App_TestSources([probe, {file: 'f', cipher: 'c', userName: 'u'}], 'x', false);"
                "reads.join(',')"),
            "file");
  // Equal descriptors are not merged, and both are kept in order.
  EXPECT_EQ(Run("App_TestSources([{file: 'same', cipher: '', userName: ''},"
                " {file: 'same', cipher: '', userName: ''}], 'x', false)"),
            "[same||][same||]");
}

}  // namespace
}  // namespace quorvane
