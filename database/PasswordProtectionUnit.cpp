#include "PasswordProtectionUnit.h"

#include "IniFile.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Padding hides the password's length in the stored text up to this many bytes.
constexpr std::size_t PaddingBlock = 32;

// Wipes a key when it goes out of scope, whichever way that happens.
struct WipedKey
{
    Key bytes {};
    ~WipedKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now, so that a failed close (data not on disk) can be seen.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class KeyRead { Ok, Missing, Unusable };

// Reads the key, refusing a file that another user could read or replace: such a key no
// longer keeps anything secret.
KeyRead readKey(const QString &keyFile, Key &key, QString &why)
{
    // A named pipe or a device at the key's path must not hold the program (RegularFile
    // waits on neither), and a link could point anywhere.
    const RegularFile file(keyFile, RegularFile::Links::Refuse);
    if (!file.isOpen()) {
        why = file.why();
        return file.status() == RegularFile::Status::Missing ? KeyRead::Missing : KeyRead::Unusable;
    }
    const struct stat &info = file.info();
    if (info.st_uid != ::geteuid()) {
        why = QStringLiteral("it belongs to another user");
        return KeyRead::Unusable;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        why = QStringLiteral("other users can read or change it");
        return KeyRead::Unusable;
    }
    if (info.st_size != off_t(key.size())) {
        why = QStringLiteral("it is not a key of this program");
        return KeyRead::Unusable;
    }
    std::size_t done = 0;
    while (done < key.size()) {
        const ssize_t n = ::read(file.descriptor(), key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = n < 0 ? systemError(errno) : QStringLiteral("it is shorter than a key");
            return KeyRead::Unusable;
        }
        done += std::size_t(n);
    }
    return KeyRead::Ok;
}

[[noreturn]] void keyFileError(const QString &keyFile, const QString &why)
{
    RaiseErrorFmt<PasswordProtectionError>(
        QStringLiteral("Cannot protect the password with the key file %s: %s"), {keyFile, why});
}

// Makes a new key file. The key is written in full to a private temporary file and then
// linked under its name, which fails rather than replaces when another instance got there
// first; so no reader ever sees half a key, and two first uses at once agree on one key.
void createKey(const QString &keyFile, Key &key)
{
    const QString folder = QFileInfo(keyFile).absolutePath();
    if (!QDir().mkpath(folder))
        keyFileError(keyFile, QStringLiteral("its folder cannot be made"));

    QByteArray temporary = QFile::encodeName(keyFile + QStringLiteral(".XXXXXX"));
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        keyFileError(keyFile, systemError(errno));
    struct Unlink
    {
        const QByteArray &path;
        ~Unlink() { ::unlink(path.constData()); }
    } removeTemporary {temporary};

    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        keyFileError(keyFile, systemError(errno));
    crypto_secretbox_keygen(key.data());
    std::size_t done = 0;
    while (done < key.size()) {
        const ssize_t n = ::write(fd.get(), key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            keyFileError(keyFile, systemError(errno));
        done += std::size_t(n);
    }
    if (::fsync(fd.get()) != 0 || !fd.close())
        keyFileError(keyFile, systemError(errno));

    if (::link(temporary.constData(), QFile::encodeName(keyFile).constData()) == 0)
        return;
    const int error = errno;
    if (error != EEXIST)
        keyFileError(keyFile, systemError(error));
    QString why;
    if (readKey(keyFile, key, why) != KeyRead::Ok)
        keyFileError(keyFile, why);
}

} // namespace

QString DefaultPasswordKeyFile()
{
    const QString named = qEnvironmentVariable("QBK_KEYFILE");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/QBK.KEY");
}

bool IsProtectedPassword(const QString &value)
{
    return value.startsWith(QStringView(ProtectedPasswordMark));
}

QString ProtectPassword(const QString &password, const QString &keyFile)
{
    if (!sodiumReady())
        RaiseError<PasswordProtectionError>(
            QStringLiteral("Cannot protect the password: the cryptography library did not start"));
    WipedKey key;
    QString why;
    switch (readKey(keyFile, key.bytes, why)) {
    case KeyRead::Ok:
        break;
    case KeyRead::Missing:
        createKey(keyFile, key.bytes);
        break;
    case KeyRead::Unusable:
        keyFileError(keyFile, why);
    }

    QByteArray plain = password.toUtf8();
    std::vector<unsigned char> padded(std::size_t(plain.size()) + PaddingBlock);
    std::memcpy(padded.data(), plain.constData(), std::size_t(plain.size()));
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    std::size_t paddedLength = 0;
    if (sodium_pad(&paddedLength, padded.data(), padded.size() - PaddingBlock, PaddingBlock,
                   padded.size())
        != 0)
        RaiseError<PasswordProtectionError>(QStringLiteral("Cannot protect the password"));

    QByteArray sealed(
        qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + paddedLength), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, padded.data(), paddedLength, nonce,
                          key.bytes.data());
    sodium_memzero(padded.data(), padded.size());

    const QString result
        = QString::fromUtf16(ProtectedPasswordMark) + QString::fromLatin1(sealed.toBase64());
    // A value longer than the settings file gives back would be cut on reading and then
    // never open again: refuse it now, while the user is there to hear it.
    if (result.size() > IniFile::MaxValueLength)
        RaiseError<PasswordProtectionError>(
            QStringLiteral("Cannot protect the password: it is too long to be stored"));
    return result;
}

QString UnprotectPassword(const QString &stored, const QString &keyFile)
{
    if (!IsProtectedPassword(stored))
        return stored;
    if (!sodiumReady())
        return QString();

    const qsizetype markLength = QStringView(ProtectedPasswordMark).size();
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(markLength).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || std::size_t(decoded.decoded.size()) < overhead)
        return QString();
    const QByteArray &sealed = decoded.decoded;

    WipedKey key;
    QString why;
    if (readKey(keyFile, key.bytes, why) != KeyRead::Ok)
        return QString();

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    std::vector<unsigned char> padded(std::size_t(sealed.size()) - overhead);
    if (crypto_secretbox_open_easy(padded.data(), nonce + crypto_secretbox_NONCEBYTES,
                                   std::size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   key.bytes.data())
        != 0)
        return QString();
    std::size_t length = 0;
    QString password;
    if (sodium_unpad(&length, padded.data(), padded.size(), PaddingBlock) == 0)
        password
            = QString::fromUtf8(reinterpret_cast<const char *>(padded.data()), qsizetype(length));
    sodium_memzero(padded.data(), padded.size());
    return password;
}
