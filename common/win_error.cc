/*
 * Keeps a per-thread last error code and maps errno values to WinError codes through a fixed table
 * scanned in order.
 */
#include "common/win_error.h"

#include <cerrno>

namespace quorvane {
namespace {

// thread_local gives each thread its own value, starting at kErrorSuccess, so one thread's failure
// never shows in another thread's GetLastError.
thread_local WinError t_last_error = kErrorSuccess;

struct ErrnoMapping {
  int errno_value;
  WinError code;
};

// Several errno values share a code: EACCES, EPERM and EISDIR all give kErrorAccessDenied, and 0
// maps to success.
constexpr ErrnoMapping kErrnoTable[] = {
    {0, kErrorSuccess},
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {ELOOP, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {EIO, kErrorGenFailure},
    {ETXTBSY, kErrorSharingViolation},
    {EBUSY, kErrorBusy},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {EFBIG, kErrorDiskFull},
    {EEXIST, kErrorAlreadyExists},
    {EINVAL, kErrorInvalidParameter},
    {EPIPE, kErrorBrokenPipe},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {ENOTSUP, kErrorNotSupported},
    {ECANCELED, kErrorCancelled},
    {ETIMEDOUT, kErrorTimeout},
};

}  // namespace

WinError WinErrorFromErrno(int errno_value) {
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.errno_value == errno_value) return m.code;
  }
  // Any errno missing from the table becomes kErrorGenFailure.
  return kErrorGenFailure;
}

WinError GetLastError() { return t_last_error; }

void SetLastError(WinError code) { t_last_error = code; }

// Returns the stored code, so a caller can set it and test it in one step.
WinError SetLastErrorFromErrno(int errno_value) {
  t_last_error = WinErrorFromErrno(errno_value);
  return t_last_error;
}

}  // namespace quorvane
