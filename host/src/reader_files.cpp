/*
 * Decides by name which files of the reader folder may be used, lists those present, and replaces
 * their content without exposing a half-written file under the real name. A name has to pass the
 * name checks before it becomes a path or enters a list. Both writing functions hold the folder
 * lock, write a temporary file beside the target, move it into place and then flush the folder.
 * One replaces whatever is there; the other first compares what is there with what the caller
 * expects, and hands it back instead of writing when they differ.
 */
#include "reader_files.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "text.h"

namespace velmora {
namespace fs = std::filesystem;

// On Linux, error 2 gives "No such file or directory (os error 2)".
std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

namespace {

constexpr std::string_view json_extension = ".json";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool digits(std::string_view text, std::size_t count) {
  return text.size() == count && std::all_of(text.begin(), text.end(), is_digit);
}

// What a sync tool puts between a store file's stem and ".json" when it keeps both versions.
bool is_conflict_mark(std::string_view mark) {
  constexpr std::string_view syncthing = ".sync-conflict-", dashed = "-conflict-", case_conflict = "Case Conflict";
  if (mark.starts_with(syncthing)) {
    const auto rest = mark.substr(syncthing.size());  // YYYYMMDD-HHMMSS-XXXXXXX
    // The 23 characters are 8 digits, a dash, 6 digits, a dash and 7 capitals or digits. The
    // length is tested first, which keeps the indexing below in range. Only the shape counts:
    // 99999999 passes as a date.
    return rest.size() == 23 && digits(rest.substr(0, 8), 8) && rest[8] == '-' && digits(rest.substr(9, 6), 6) &&
           rest[15] == '-' &&
           std::all_of(rest.begin() + 16, rest.end(), [](char c) { return (c >= 'A' && c <= 'Z') || is_digit(c); });
  }
  // Something has to follow the second dash.
  if (mark.starts_with(dashed)) return mark.size() > dashed.size();
  if (!mark.starts_with(" (") || !mark.ends_with(')')) return false;
  // Drops the leading space and bracket and the closing bracket. The two tests above need at least
  // three characters, so the subtraction cannot wrap round.
  const auto inside = mark.substr(2, mark.size() - 3);
  if (inside.find("conflicted copy") != std::string_view::npos || inside == case_conflict) return true;
  // A numbered form such as "Case Conflict 1": 13 characters, a space, then digits only. With
  // nothing after the space the length is 14 and the size test fails.
  return inside.starts_with(case_conflict) && inside.size() > case_conflict.size() + 1 &&
         inside[case_conflict.size()] == ' ' &&
         digits(inside.substr(case_conflict.size() + 1), inside.size() - case_conflict.size() - 1);
}

}  // namespace

bool is_store_file_name(std::string_view name) {
  return std::find(fixed_reader_files.begin(), fixed_reader_files.end(), name) != fixed_reader_files.end();
}

bool is_conflict_copy_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set of refused characters; without it the literal
  // would end before the NUL. 255 bytes is the usual limit for a Linux file name.
  if (name.size() > 255 || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      name.starts_with(' ') || name.ends_with(' ') || !name.ends_with(json_extension) || !is_valid_utf8(name))
    return false;
  const auto before_extension = name.substr(0, name.size() - json_extension.size());
  return std::any_of(fixed_reader_files.begin(), fixed_reader_files.end(), [&](std::string_view file) {
    const auto stem = file.substr(0, file.size() - json_extension.size());
    // If the list held notes.json, "notes (conflicted copy).json" would leave the mark "
    // (conflicted copy)". A store file's own name leaves an empty mark, which is refused, so it is
    // not taken for a copy of itself.
    return before_extension.starts_with(stem) && is_conflict_mark(before_extension.substr(stem.size()));
  });
}

bool is_reader_file_name(std::string_view name) {
  if (is_store_file_name(name)) return true;
  constexpr std::string_view folder = "bibles/";
  // Strictly longer than both parts together, so the stem has at least one character:
  // "bibles/.json" is 12 = 7 + 5 and is refused.
  if (name.size() <= folder.size() + json_extension.size() || !name.starts_with(folder) ||
      !name.ends_with(json_extension))
    return false;
  const auto stem = name.substr(folder.size(), name.size() - folder.size() - json_extension.size());
  // With no dot, slash or backslash allowed, the stem cannot lead out of the bibles folder.
  return std::all_of(stem.begin(), stem.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::optional<fs::path> reader_file_path(const fs::path& folder, std::string_view name) {
  if (!is_reader_file_name(name)) return std::nullopt;
  // 7 is the length of "bibles/".
  if (name.starts_with("bibles/")) return folder / "bibles" / std::string(name.substr(7));
  return folder / std::string(name);
}

std::vector<std::string> list_conflict_copy_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that is missing or fails part-way ends the loop without throwing; the names found so
  // far are returned.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    std::error_code unknown;
    if (is_conflict_copy_name(name) && entry->is_regular_file(unknown)) names.push_back(std::move(name));
  }
  // Directory order is unspecified, so sorting gives callers a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> list_bible_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder / "bibles", error), end; !error && entry != end; entry.increment(error)) {
    // The prefix makes the name one that reader_file_path accepts; unlike the conflict copies,
    // these stay in directory order.
    std::string name = "bibles/" + entry->path().filename().string();
    std::error_code unknown;
    if (is_reader_file_name(name) && entry->is_regular_file(unknown)) names.push_back(std::move(name));
  }
  return names;
}

namespace {

// The new content is already in place; a file system that cannot flush a folder (some
// removable drives) must not turn a good write into a reported failure.
void flush_quietly(const fs::path& folder) {
  try {
    platform::flush_folder(folder);
  } catch (const std::system_error&) {
  }
}

}  // namespace

// "john.json" becomes "john.part" in the same folder, so the move stays within one file system.
// The ending also keeps a leftover out of both lists.
fs::path temporary_path_for(const fs::path& target) { return fs::path(target).replace_extension(".part"); }

void safe_write(const fs::path& target, std::string_view bytes, std::chrono::milliseconds lock_wait) {
  // Held until the function returns, since every write of a target uses the same temporary name.
  // Throws FolderBusy when the wait runs out.
  const platform::FolderLock turn(target.parent_path(), lock_wait);
  const fs::path temporary = temporary_path_for(target);
  with_os_errors([&] {
    platform::write_new_file(temporary, bytes);
    std::error_code error, ignored;
    // Replaces the target in one step. The error-code form leaves room to remove the temporary
    // file before throwing, and `ignored` keeps that removal from overwriting the cause.
    fs::rename(temporary, target, error);
    if (error) {
      fs::remove(temporary, ignored);
      throw std::system_error(error);
    }
  });
  flush_quietly(target.parent_path());
}

// An empty result means `bytes` were written; otherwise it holds what was found instead, which may
// itself be an empty Found for no file. `expected` can be called twice in one write, so it should
// answer the same for the same content.
std::optional<Found> checked_write(const fs::path& target, std::string_view bytes,
                                   const std::function<bool(const Found&)>& expected,
                                   const std::function<Found(const fs::path&)>& read,
                                   std::chrono::milliseconds lock_wait) {
  // Another reader on this folder writes the same temporary file: one at a time.
  const platform::FolderLock turn(target.parent_path(), lock_wait);
  const fs::path temporary = temporary_path_for(target);
  // Written before the target is read, so that the slow part does not lie between the check and
  // the move.
  with_os_errors([&] { platform::write_new_file(temporary, bytes); });
  std::error_code ignored;
  const auto discard = [&] { fs::remove(temporary, ignored); };
  try {
    Found there = read(target);
    if (!expected(there)) {
      discard();
      return there;
    }
    if (!there) {
      // False means the place was no longer empty, so the newcomer is kept and reported.
      if (!with_os_errors([&] { return platform::rename_into_empty_place(temporary, target); })) {
        discard();  // a file arrived just now
        return read(target);
      }
    } else {
      switch (with_os_errors([&] { return platform::swap_files(temporary, target); })) {
        case platform::Swap::unsupported:
          // Without an exchange the displaced content cannot be looked at afterwards, so only the
          // check above protects it.
          with_os_errors([&] { fs::rename(temporary, target); });
          break;
        case platform::Swap::missing:
          discard();  // the file went just now
          return read(target);
        case platform::Swap::done:
          // The lock binds only programs that take it, so another could write between the read and
          // the swap. Say A was read and B then arrived: the swap leaves B in the temporary file,
          // `expected` refuses it, and B is swapped back and returned.
          if (Found displaced = read(temporary); !expected(displaced)) {
            with_os_errors([&] { platform::swap_files(temporary, target); });
            discard();
            return displaced;
          }
          discard();
      }
    }
  } catch (...) {
    discard();
    throw;
  }
  flush_quietly(target.parent_path());
  return std::nullopt;
}

}  // namespace velmora
