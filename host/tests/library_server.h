// The stand-in library and update server (library_server.py) on 127.0.0.1, started once
// for all the tests of a run.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/https.h"

class Library {
 public:
  static Library& get() {
    static Library library;
    return library;
  }

  std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::filesystem::path certificate(const char* authority) const { return folder_ / (std::string(authority) + ".pem"); }
  // Client options that trust only `authority` and give up on a silent server within seconds.
  velmora::platform::HttpsOptions trusting(const char* authority) const {
    return {.trusted_certificates = certificate(authority), .stall_limit = std::chrono::seconds(2)};
  }
  // Where the files it serves at /updates/ are kept.
  std::filesystem::path updates() const { return folder_ / "updates"; }

  // The server's line for the next request it finished: its path and what became of it.
  std::string next_request() {
    char line[512];
    if (!std::fgets(line, sizeof line, output_)) return "(the server has ended)";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  Library() {
    folder_ = std::filesystem::temp_directory_path() / ("reader-library-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execlp(PYTHON, PYTHON, LIBRARY_SERVER, folder_.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    output_ = fdopen(out[0], "r");
    if (std::sscanf(next_request().c_str(), "port %d", &port_) != 1) throw std::runtime_error("the server did not start");
  }
  ~Library() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::fclose(output_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on.
inline int closed_port() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  bind(probe, reinterpret_cast<sockaddr*>(&where), size);
  getsockname(probe, reinterpret_cast<sockaddr*>(&where), &size);
  close(probe);
  return ntohs(where.sin_port);
}
