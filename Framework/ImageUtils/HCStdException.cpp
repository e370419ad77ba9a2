/*
 * Defines an exception that carries a numeric code, together with process-wide error settings kept
 * in static fields. Constructing one also records its code, so GetLastErrorCode can still report
 * it after the exception has been caught and destroyed.
 */
#include "Framework/ImageUtils/HCStdException.h"

#include <cstdio>

long CStdException::s_lastCode = 0;
int CStdException::s_showErrorMessages = 1;
CStdException::MessageBoxCallback CStdException::s_messageBoxCallback = nullptr;
int CStdException::s_messageBoxUserValue = 0;
int CStdException::s_resourceHandle = 0;
int CStdException::s_mainWindowHandle = 0;

CStdException::CStdException(long code)
    : mCode(code)
{
    s_lastCode = code;
}

CStdException::~CStdException() = default;

char* CStdException::ErrorString(char* buffer)
{
    return buffer;
}

long CStdException::ErrorCode()
{
    return mCode;
}

void CStdException::ErrorMessageOut()
{
}

long CStdException::GetLastErrorCode()
{
    return s_lastCode;
}

void CStdException::ShowErrorMessages(unsigned char show)
{
    s_showErrorMessages = show;
}

// Returns the previous callback so that a caller can put it back later. The previous user value is
// not returned and must be remembered separately.
CStdException::MessageBoxCallback CStdException::SetMessageBoxCallback(MessageBoxCallback callback, int userValue)
{
    MessageBoxCallback previous = s_messageBoxCallback;
    s_messageBoxCallback = callback;
    s_messageBoxUserValue = userValue;
    return previous;
}

int CStdException::MessageBox(const char*, const char*, unsigned int)
{
    return 0;
}

// Allocates a one-character empty string with new[]. The result and `*text` are the same pointer,
// so the caller must release it once only, with delete[].
char* CStdException::GetMessageString(unsigned int, unsigned int, char** text)
{
    char* empty = new char[1] { 0 };
    if (text)
        *text = empty;
    return empty;
}

char* CStdException::TranslateErrorCode(char* buffer, long)
{
    return buffer;
}

void CStdException::SetResourceHandle(int handle)
{
    s_resourceHandle = handle;
}

int CStdException::GetResourceHandle()
{
    return s_resourceHandle;
}

bool CStdException::SetMainWindowHandle(int handle)
{
    s_mainWindowHandle = s_mainWindowHandle == 0 ? handle : 0;
    return true;
}

bool CStdException::ClearMainWindowHandle(int)
{
    s_mainWindowHandle = 0;
    return true;
}

// Does not return: it throws by value, for handlers to catch by reference. The location is printed
// only when a file name is given.
void CStdException::Print_N_ThrowException(long code, const char* file, unsigned int line)
{
    if (file)
        std::printf("%s @ %s line # %d\n", "", file, static_cast<int>(line));
    throw CStdException(code);
}
