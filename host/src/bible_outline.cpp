#include "bible_outline.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Reads the package event by event: its verses are passed over, never built. A book that is no
// object stops the reading: the page then reads the whole file and says what is wrong with it.
class Outline : public nlohmann::json_sax<Json> {
 public:
  Json header = Json::object();
  Json books = Json::array();
  Json first = Json::array();
  bool has_books = false;

  bool null() override { return value(nullptr, true); }
  bool boolean(bool flag) override { return value(flag, false); }
  bool number_integer(number_integer_t number) override { return value(number, false); }
  bool number_unsigned(number_unsigned_t number) override { return value(number, false); }
  bool number_float(number_float_t number, const string_t&) override { return value(number, false); }
  bool string(string_t& text) override { return value(text, false); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return opened(true); }
  bool start_array(std::size_t) override { return opened(false); }
  bool end_object() override { return closed(); }
  bool end_array() override { return closed(); }
  bool key(string_t& name) override {
    keys.back() = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Per open level: whether it is an object, its current key, and how many items it has had.
  // Levels: 0 the package, 1 its books, 2 a book, 3 its chapters, 4 a chapter, 5 a verse.
  std::vector<bool> objects;
  std::vector<std::string> keys;
  std::vector<std::size_t> items;
  bool first_done = false;

  std::size_t depth() const { return objects.size(); }
  bool in_books() const { return depth() >= 2 && objects[0] && keys[0] == "books" && !objects[1]; }
  bool in_chapters() const { return depth() >= 4 && in_books() && keys[2] == "chapters" && !objects[3]; }
  bool in_first_book() const { return items[1] == 1; }

  bool opened(bool object) {
    if (depth() > 0) items.back() += 1;
    if (depth() == 1 && objects[0] && keys[0] == "books" && !object) has_books = true;
    if (depth() == 2 && in_books()) {
      if (!object) return false;
      books.push_back(Json::object());
    }
    objects.push_back(object);
    keys.emplace_back();
    items.push_back(0);
    return true;
  }

  bool closed() {
    const std::size_t count = items.back();
    if (depth() == 5 && in_chapters() && in_first_book() && count > 0) first_done = true;
    const bool chapters = depth() == 4 && in_chapters();
    objects.pop_back();
    keys.pop_back();
    items.pop_back();
    if (chapters) books.back()["chapters"] = count;
    return true;
  }

  template <typename Value>
  bool value(Value&& found, bool is_null) {
    if (depth() == 0) return false;  // a package is an object
    items.back() += 1;
    if (depth() == 1 && objects[0] && keys[0] != "books") {
      if (!is_null) header[keys[0]] = Json(found);
    } else if (depth() == 2 && in_books()) {
      return false;
    } else if (depth() == 3 && in_books() && (keys[2] == "code" || keys[2] == "name")) {
      books.back()[keys[2]] = Json(found);
    } else if (depth() == 4 && in_chapters() && is_null) {
      books.back()["absent"].push_back(items[3] - 1);
    } else if (depth() == 6 && in_chapters() && objects[5] && keys[5] == "t" && in_first_book() && !first_done &&
               items[4] <= 5) {
      first.push_back(Json(found));
    }
    return true;
  }
};

}  // namespace

std::optional<Json> bible_outline(std::string_view text) {
  Outline outline;
  if (!Json::sax_parse(text.begin(), text.end(), &outline) || !outline.has_books) return std::nullopt;
  Json result = std::move(outline.header);
  result["books"] = std::move(outline.books);
  result["first"] = std::move(outline.first);
  return result;
}

}  // namespace velmora
