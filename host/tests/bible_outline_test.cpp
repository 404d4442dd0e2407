/*
 * Feeds small Bible texts to bible_outline and compares the result as exact JSON text, so member
 * order counts as well as values. A text that is malformed or has an unexpected shape must give an
 * empty result instead of a partial outline.
 */
#include "bible_outline.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Genesis counts 3 chapters although one is null and one empty; only the null one, at index 1, is
// listed as absent.
TEST(BibleOutline, KeepsTheHeaderAndEachBooksCodeNameAndChaptersWithoutTheVerses) {
  const auto outline = bible_outline(
      R"({"format":1,"id":"added-x","name":"X \"B\"","dir":"rtl","books":[)"
      R"({"code":"GEN","name":"Genesis","chapters":[[{"n":"1","t":"a"},{"n":"2","t":"b","f":[{"t":"note"}]}],null,[]]},)"
      R"({"name":"Exodus","code":"EXO","chapters":[[{"n":"1","t":"c"}]]}],"license":"L"})");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->dump(),
            R"({"format":1,"id":"added-x","name":"X \"B\"","dir":"rtl","license":"L","books":[)"
            R"({"code":"GEN","name":"Genesis","absent":[1],"chapters":3},{"name":"Exodus","code":"EXO","chapters":1}],)"
            R"("first":["a","b"]})");
}

// Genesis opens with an empty chapter, so the five texts come from its second; "6", "7" and "8"
// stay out.
TEST(BibleOutline, TheFirstVersesAreTheFirstFiveOfTheFirstBooksFirstChapterWithAny) {
  const auto outline = bible_outline(
      R"({"books":[{"code":"GEN","chapters":[[],[{"t":"1"},{"t":"2"},{"t":"3"},{"t":"4"},{"t":"5"},{"t":"6"}],[{"t":"7"}]]},)"
      R"({"code":"EXO","chapters":[[{"t":"8"}]]}]})");
  ASSERT_TRUE(outline);
  EXPECT_EQ((*outline)["first"], Json::array({"1", "2", "3", "4", "5"}));
}

TEST(BibleOutline, GivesNothingForWhatTheWholeReadMustJudge) {
  for (const char* text : {"", "not json", R"({"books":[)", "[]", R"({"name":"no books"})", R"({"books":{}})",
                           R"({"books":["GEN"]})", R"({"books":[{"code":"GEN","chapters":[]}]} trailing)"}) {
    EXPECT_FALSE(bible_outline(text)) << text;
  }
}

}  // namespace
}  // namespace velmora
