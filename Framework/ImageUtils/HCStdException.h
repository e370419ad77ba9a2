#pragma once

#include <cstdint>

/// The PSD reader's only exception type: a numeric code, thrown by value and caught by reference.
/// The class-wide values are plain statics; the reader is used by one thread at a time.
class CStdException {
public:
    /// A short or failed read, a missing resource, a bad block or a decoded size that is wrong.
    static constexpr long kReadError = 0xC1060015L;
    /// A buffer of the reader could not be allocated.
    static constexpr long kOutOfMemory = 0xC1060005L;

    using MessageBoxCallback = int (*)(const char* text, const char* caption, unsigned int type, int userValue);

    /// Stores the code and makes it the class-wide last code.
    explicit CStdException(long code);
    virtual ~CStdException();

    /// Answers `buffer` unchanged: there is no message table.
    virtual char* ErrorString(char* buffer);
    virtual long ErrorCode();
    /// Shows nothing: there is no message table or message box.
    virtual void ErrorMessageOut();

    static long GetLastErrorCode();
    /// Stores the flag; nothing reads it.
    static void ShowErrorMessages(unsigned char show);
    /// Stores the callback and its user value; answers the callback stored before.
    static MessageBoxCallback SetMessageBoxCallback(MessageBoxCallback callback, int userValue);
    /// Shows nothing and answers 0.
    static int MessageBox(const char* text, const char* caption, unsigned int type);
    /// A new empty text, released by the caller with `delete[]`; also stored in `*text` when given.
    static char* GetMessageString(unsigned int messageID, unsigned int language, char** text);
    static char* TranslateErrorCode(char* buffer, long code);
    static void SetResourceHandle(int handle);
    static int GetResourceHandle();
    /// Stores the handle when none is stored, else clears the stored one; answers true.
    static bool SetMainWindowHandle(int handle);
    static bool ClearMainWindowHandle(int handle);
    /// When `file` is given writes "<message> @ <file> line # <line>" to standard output, then throws.
    [[noreturn]] static void Print_N_ThrowException(long code, const char* file, unsigned int line);

private:
    long mCode {};

    static long s_lastCode;
    static int s_showErrorMessages;
    static MessageBoxCallback s_messageBoxCallback;
    static int s_messageBoxUserValue;
    static int s_resourceHandle;
    static int s_mainWindowHandle;
};
