/*
 * Cleans the name text as it is edited instead of rejecting it: what the device cannot hold is
 * dropped, and the result is always Acceptable.
 */
#include "editor/PatchNameValidator.h"

#include "files/DeviceRecord.h"

#include <cstring>

namespace {

bool Kept(QChar c) {
    // Zero is ruled out first because strchr would match the string's own terminator.
    return c.unicode() < 0x80 && c.unicode() != 0 &&
           std::strchr(kDeviceCharacterSet, static_cast<char>(c.unicode())) != nullptr;
}

} // namespace

QValidator::State PatchNameValidator::validate(QString& input, int& pos) const {
    QString kept;
    int keptBeforeCursor = 0;
    bool dropped = false;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i).toUpper();
        if (!Kept(c) || static_cast<size_t>(kept.size()) >= kNameLength) {
            dropped = true;
            continue;
        }
        kept += c;
        // With the cursor at 3 in "aéb", the text becomes "AB" and the cursor 2.
        if (i < pos)
            ++keptBeforeCursor;
    }
    if (dropped)
        emit refused();
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}

QString PatchNameValidator::KeptCharactersHint() {
    return QStringLiteral("A patch name keeps up to %1 characters: A to Z, 0 to 9, space and "
                          "! # & - '")
        .arg(kNameLength);
}
