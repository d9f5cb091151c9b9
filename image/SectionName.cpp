#include "image/SectionName.h"

#include "platform/InputLimits.h"
#include "platform/PrintableText.h"

std::string PrintableSectionName(std::string_view name) {
    return PrintableText(name, PrintableForm::AsciiBytes, MAX_PRINTED_SECTION_NAME);
}
