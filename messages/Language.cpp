/*
 * Maps the answer of UserReadsJapanese to one of two languages.
 */
#include "messages/Language.h"

#include "platform/UserLanguage.h"

Language UserLanguage() {
    return UserReadsJapanese() ? Language::Japanese : Language::English;
}
