#pragma once

// The languages the system speaks: the Japanese of its own texts, and English.
enum class Language { English, Japanese };

// The user's language: Japanese when the user reads Japanese, English otherwise.
Language UserLanguage();
