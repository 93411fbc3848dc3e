/*
 * Ignores SIGXFSZ and turns SIGTERM and SIGHUP into bytes in a pipe. The handler finds the pipe
 * through the file-wide `endWrite`, which is set before the handler is installed.
 */
#include "process_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace table {
namespace {

int endWrite = -1;

void OnEndRequest(int signal) {
  // The handler may interrupt code that is about to read errno, and write can change it.
  const int saved = errno;
  const char number = static_cast<char>(signal);
  // A full pipe holds an end request already.
  (void)!::write(endWrite, &number, 1);
  errno = saved;
}

int MakeEndPipe() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  endWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = OnEndRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return fds[0];
}

}  // namespace

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

int EndRequestSignalsFd() {
  // The static keeps the first result, a -1 included, so a failed pipe is not tried again.
  static const int fd = MakeEndPipe();
  return fd;
}

}  // namespace table
