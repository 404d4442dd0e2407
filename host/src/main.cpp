/*
 * Starts the reader with the embedded page files and returns its exit status.
 */
#include "page_files.h"
#include "startup.h"

int main(int argc, char** argv) {
  return velmora::run_reader({velmora::embedded_page_files, velmora::embedded_page_file_count}, argc, argv);
}
