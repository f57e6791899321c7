#pragma once
// The patch name box takes only what the device can store: at most ten characters of its
// character set. Lower-case letters become upper case as they are typed or pasted; other
// characters are left out, and refused() tells the box to say which characters it keeps.

#include <QValidator>

class PatchNameValidator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // The characters a patch name can hold, for the user.
    static QString KeptCharactersHint();

  signals:
    void refused() const;
};
