// The reader as the real-window tests run it: Bibles come from the address in
// READER_TEST_LIBRARY, and only the certificates in READER_TEST_CERTIFICATES are trusted.
// The reader people install is built without this file and never reads either.
#include <cstdlib>

#include "page_files.h"
#include "startup.h"

int main(int argc, char** argv) {
  velmora::DownloadSettings downloads;
  if (const char* address = std::getenv("READER_TEST_LIBRARY")) downloads.library.address = address;
  if (const char* certificates = std::getenv("READER_TEST_CERTIFICATES"))
    downloads.https.trusted_certificates = certificates;
  return velmora::run_reader({velmora::embedded_page_files, velmora::embedded_page_file_count}, argc, argv,
                             std::move(downloads));
}
