// Small text, number and file helpers. All work on the caller's memory in place
// unless stated; none hands out memory.
#pragma once
#include <jolv/jolv_export.h>

#include <stdio.h>

// Case conversions in place by the character classes of the default locale.
class JOLV_API CJOLV_String {
public:
    CJOLV_String() = default;
    CJOLV_String(const CJOLV_String&) = default;
    CJOLV_String& operator=(const CJOLV_String&) { return *this; }
    static void string_to_lower(char* text);
    static void string_to_upper(char* text);
};

JOLV_C_API void JOLV_StringToLower(char* text);
JOLV_C_API void JOLV_StringToUpper(char* text);
JOLV_C_API void JOLV_Translate_String_To_Lower(char* text);
JOLV_C_API void JOLV_Translate_String_To_Upper(char* text);

// Removes blanks and tabs from the start (left non-zero) and from the end (right non-zero).
JOLV_C_API void JOLV_Bereinige_String(char* text, int left, int right);
// Removes every c; returns how many were removed.
JOLV_C_API int JOLV_Delete_Chars_From_String(char* text, char c);
// Replaces every from by to; returns how many were replaced.
JOLV_C_API int JOLV_Replace_Char_In_String(char* text, char from, char to);
// Writes into out the text with its first occurrence of search replaced, and cuts the text
// where that occurrence began. out must hold strlen(text) - strlen(search) + strlen(replacement) + 1
// characters and must not overlap text. 0, or -1 when search does not occur (nothing changed).
JOLV_C_API int JOLV_Replace_String_In_String(char* text, const char* search, const char* replacement, char* out);
// Replaces blank, double quote, minus, point, slash, colon, less-than, greater-than, question
// mark, backslash and vertical bar by "_"; returns the length of the text.
JOLV_C_API int JOLV_KillExtraChars(char* text);
// UTF-8 to Latin-1 for two-byte sequences; out needs strlen(in) + 1 characters at the most.
JOLV_C_API void JOLV_convert_UTF8_to_ISO(const char* in, char* out);
// 0 with the number when the text holds only digits, "+" and "-" and reads as an int, else -1.
JOLV_C_API int JOLV_Get_Integer_Value_From_String(const char* text, int* value);
// 0 with the number when the text holds only digits, "+", "-" and "." and reads as a number, else -1.
JOLV_C_API int JOLV_Get_Double_Value_From_String(const char* text, double* value);

// File helpers: 0 on success, -1 otherwise.
// With failIfExists non-zero an existing target is left untouched and the result is -1.
JOLV_C_API int JOLV_Copy_File(const char* from, const char* to, int failIfExists);
JOLV_C_API int JOLV_Create_Directory(const char* path);
JOLV_C_API int JOLV_Delete_File(const char* path);
JOLV_C_API int JOLV_Do_File_Exist(const char* path);
JOLV_C_API int JOLV_Has_File_Read_Access(const char* path);
JOLV_C_API int JOLV_Has_File_Write_Access(const char* path);

// Opens the file for writing ("w"), created with the mode (the umask applies) or truncated, for a file of a
// shared folder: a link at the path is never followed, and only a regular file of the effective user with
// one name is opened (not a FIFO or device, not another user's file, not a hard link); anything else is
// left as it is. Null when it cannot be opened (errno says why).
JOLV_C_API FILE* JOLV_Open_File_No_Link(const char* path, int mode);
