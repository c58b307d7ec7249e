#pragma once

#include "QzExceptionUnit.h"

#include <QString>

// The stored default password is sealed with authenticated secret-key encryption under a
// random key of the user's own, kept in a key file that only the user may read. The settings
// file then holds text that is useless without that key and that nobody can alter unnoticed.

// A password that cannot be sealed: the key file cannot be made or is unsafe, or the sealed
// text would not fit a settings value.
QZ_DECLARE_ERROR(PasswordProtectionError);

// The text that begins every sealed value; a value without it is a plain password.
inline constexpr char16_t ProtectedPasswordMark[] = u"qbk-secretbox-1:";

// The key file: the one that the environment variable QBK_KEYFILE names, else QBK.KEY in the
// user's configuration folder.
QString DefaultPasswordKeyFile();

// The sealed form of Password: the mark, then Base64 of a fresh nonce and the ciphertext. The
// key file is made on first use. Raises PasswordProtectionError rather than ever returning
// the password in clear.
QString ProtectPassword(const QString &password, const QString &keyFile = DefaultPasswordKeyFile());

// The password behind a stored value. A value without the mark is returned unchanged, as files
// written before the protection hold it. A sealed value that cannot be opened (no key file,
// another user's or another key, a value altered or cut) gives the empty password: the user
// then types it again.
QString UnprotectPassword(const QString &stored, const QString &keyFile = DefaultPasswordKeyFile());

bool IsProtectedPassword(const QString &value);
