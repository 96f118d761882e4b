// Windows error codes as the page sees them, and the thread-local last error.
//
// The page was written against a Windows host: file, save and task functions
// answer 0 for success or one of these numbers. Our POSIX wrappers translate
// errno once, here, and remember it per thread as GetLastError would.
#ifndef VELMORA_COMMON_WIN_ERROR_H_
#define VELMORA_COMMON_WIN_ERROR_H_

#include <cstdint>

namespace quorvane {

using WinError = std::uint32_t;

inline constexpr WinError kErrorSuccess = 0;
inline constexpr WinError kErrorInvalidFunction = 1;
inline constexpr WinError kErrorFileNotFound = 2;
inline constexpr WinError kErrorPathNotFound = 3;
inline constexpr WinError kErrorTooManyOpenFiles = 4;
inline constexpr WinError kErrorAccessDenied = 5;
inline constexpr WinError kErrorInvalidHandle = 6;
inline constexpr WinError kErrorNotEnoughMemory = 8;
inline constexpr WinError kErrorBadFormat = 11;
inline constexpr WinError kErrorInvalidData = 13;
inline constexpr WinError kErrorOutOfMemory = 14;
inline constexpr WinError kErrorNotSameDevice = 17;
inline constexpr WinError kErrorNoMoreFiles = 18;
inline constexpr WinError kErrorWriteProtect = 19;
inline constexpr WinError kErrorWriteFault = 29;
inline constexpr WinError kErrorReadFault = 30;
inline constexpr WinError kErrorGenFailure = 31;
inline constexpr WinError kErrorSharingViolation = 32;
inline constexpr WinError kErrorLockViolation = 33;
inline constexpr WinError kErrorHandleEof = 38;
inline constexpr WinError kErrorHandleDiskFull = 39;
inline constexpr WinError kErrorNotSupported = 50;
inline constexpr WinError kErrorFileExists = 80;
inline constexpr WinError kErrorCannotMake = 82;
inline constexpr WinError kErrorInvalidParameter = 87;
inline constexpr WinError kErrorBrokenPipe = 109;
inline constexpr WinError kErrorOpenFailed = 110;
inline constexpr WinError kErrorBufferOverflow = 111;
inline constexpr WinError kErrorDiskFull = 112;
inline constexpr WinError kErrorInvalidName = 123;
inline constexpr WinError kErrorDirNotEmpty = 145;
inline constexpr WinError kErrorBusy = 170;
inline constexpr WinError kErrorAlreadyExists = 183;
inline constexpr WinError kErrorFilenameExcedRange = 206;
inline constexpr WinError kErrorDirectory = 267;
inline constexpr WinError kErrorNotFound = 1168;
inline constexpr WinError kErrorCancelled = 1223;
inline constexpr WinError kErrorTimeout = 1460;

// The Windows code that corresponds to an errno value; unknown values map to
// ERROR_GEN_FAILURE (31) so that a failure never reads as success.
WinError WinErrorFromErrno(int errno_value);

// The calling thread's last error, set by the file wrappers.
WinError GetLastError();
void SetLastError(WinError code);

// Sets the last error from errno and returns it.
WinError SetLastErrorFromErrno(int errno_value);

}  // namespace quorvane

#endif  // VELMORA_COMMON_WIN_ERROR_H_
