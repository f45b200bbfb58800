// Language texts: text keys such as ">GameName" and their texts, read from
// the chosen language's key file (the list of languages is
// "scripts\languages.txt", the chosen index "scripts\languages.bin").
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_LANGUAGES = 128;
constexpr int LANGUAGE_WORDS = 4;           // key file, (unused), menu picture, (unused)
constexpr int LANGUAGE_WORD_CHARS = 256;
constexpr int TEXT_KEY_CHARS = 255;         // characters of a key in the key file
constexpr int EXPAND_KEY_CHARS = 127;       // characters of a key inside an expanded text

// One key of the loaded language; the newest node is the list head.
struct strTextKey {
    char* key;              // heap copy, including the leading '>'
    char* text;             // heap copy
    strTextKey* previous;   // the node in front of it
    strTextKey* next;       // the following (older) node
};

class ETextMgr {
public:
    // Builds the case tables, reads the language list, takes the saved
    // language index and loads that language. Game paths resolve against the
    // start folder, which must be set before.
    ETextMgr();
    virtual ~ETextMgr();
    ETextMgr(const ETextMgr&) = delete;
    ETextMgr& operator=(const ETextMgr&) = delete;

    // Reads "scripts\languages.txt" into the language table.
    void ReadLanguages();
    // Loads the texts of language `index` (clamped to the list) and writes the
    // index to "scripts\languages.bin".
    void LoadLanguage(uint32_t index);
    // The text of a key (A-Z compared ignoring case); "" when missing, never null.
    const char* GetText(const char* key) const;
    strTextKey* FindKey(const char* key) const;
    // Replaces every known key inside `text` by its text, in place; the
    // result never exceeds `capacity` bytes including the terminating zero.
    void ExpandKeys(char* text, size_t capacity) const;
    // Frees every key and text.
    void Clear();

    uint32_t SelectedLanguage() const { return m_SelectedLanguage; }
    int32_t LanguageCount() const { return m_LanguageCount; }
    // Word 0-3 of a language entry; "" outside the table.
    const char* LanguageWord(int language, int word) const;
    const strTextKey* FirstKey() const { return m_pHead; }

private:
    void AddOrReplace(const char* key, char* text);

    strTextKey* m_pHead = nullptr;
    uint32_t m_SelectedLanguage = 0;
    char m_Languages[MAX_LANGUAGES][LANGUAGE_WORDS][LANGUAGE_WORD_CHARS];
    int32_t m_LanguageCount = 0;
};

extern ETextMgr& TextMgr;
