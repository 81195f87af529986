// Taking a command line apart. All texts end with a NUL.
#pragma once

char* skip_whitespace(char* text);

// Splits the argument at `text`, "name" or "name=value", by writing NULs into it; `value` is null
// without an '='. Double quotes protect white space, and are dropped from around the argument or
// its value. Returns the position of the next argument, or of the text's end.
char* split_next_argument(char* text, const char*& name, const char*& value);

bool starts_with(const char* text, const char* prefix);

// Moves `text` past `prefix` if it starts with it.
bool take_prefix(const char*& text, const char* prefix);

// The rest works on lists whose items are separated by commas.

inline bool is_item_end(const char* position)
{
    return *position == ',' || *position == '\0';
}

// Whether the list goes on with exactly this item.
bool is_item(const char* position, const char* item);

// The position behind the next comma, or the list's end.
const char* next_item(const char* position);

bool option_list_contains(const char* list, const char* item);
