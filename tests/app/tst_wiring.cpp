// Reads the application's QML and C++ under src/ as plain text and fails where a piece is built
// but nothing in the app connects it: a QML signal that nothing handles, a screen slot that is
// asked for and never registered (or registered and never asked for), a QML component slot that
// nothing fills, and a user-visible text that nothing shows. Tests do not count as users.
#include "support/TestSupport.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Gaps left on purpose, each with its reason. A gap is named "<kind> <name>", as the failure
// message prints it.
struct Exception {
    const char *gap;
    const char *reason;
};
const Exception exceptions[] = {
    {"text texts::activityReason",
     "the reason given with a process activity that keeps the app from being throttled in the "
     "background; Linux throttles no such app, so no activity is begun and nothing shows it"},
};

struct Occurrence {
    int file = 0;
    int line = 0;
    QByteArrayView qualifier; // the name before "::" or "."
    char separator = 0;       // ':' for "::", '.' for ".", 0 for none
    char next = 0;            // the next character on the line after the name and blanks
};

struct Source {
    QString path; // relative to src/
    bool qml = false;
    QByteArray text;              // comments blanked out, strings kept
    std::vector<qsizetype> lines; // offset of each line's start
    QByteArrayView line(int n) const
    {
        const qsizetype begin = lines[std::size_t(n)];
        const qsizetype end = std::size_t(n + 1) < lines.size() ? lines[std::size_t(n + 1)] : text.size();
        return QByteArrayView(text).sliced(begin, end - begin);
    }
};

bool isIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentifier(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// A string or character literal: its contents [contentBegin, contentEnd) and the position just
// past its closing quote; end is -1 when there is none.
struct Literal {
    qsizetype contentBegin = -1;
    qsizetype contentEnd = -1;
    qsizetype end = -1;
};
// The literal that starts at `i`, if one does: "…", '…', `…` and C++ raw strings (R"x(…)x",
// which may span lines). A ' after a digit or name separates digits (1'000).
Literal literalAt(QByteArrayView text, qsizetype i)
{
    const qsizetype n = text.size();
    const char c = text[i];
    const bool wordBefore = i > 0 && isIdentifier(text[i - 1]);
    if (c == 'R' && i + 1 < n && text[i + 1] == '"' && !wordBefore) {
        const qsizetype open = text.indexOf('(', i);
        if (open < 0)
            return {};
        const QByteArray close = ')' + text.sliced(i + 2, open - i - 2).toByteArray() + '"';
        const qsizetype end = text.indexOf(close, open);
        return end < 0 ? Literal{open + 1, n, n} : Literal{open + 1, end, end + close.size()};
    }
    if (!(c == '"' || c == '`' || (c == '\'' && !wordBefore)))
        return {};
    qsizetype j = i + 1;
    while (j < n && text[j] != c && text[j] != '\n')
        j += text[j] == '\\' && j + 1 < n && text[j + 1] != '\n' ? 2 : 1;
    // An unterminated literal ends at the line's end, which stays for the line count.
    return {i + 1, std::min(j, n), j < n && text[j] == c ? j + 1 : std::min(j, n)};
}

// The text with every comment replaced by blanks (line breaks kept), so that names in comments
// count for nothing while string literals stay as they are.
QByteArray withoutComments(const QByteArray &in)
{
    QByteArray out = in;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n;) {
        const char c = out[i];
        if (c == '/' && i + 1 < n && out[i + 1] == '/') {
            while (i < n && out[i] != '\n')
                out[i++] = ' ';
        } else if (c == '/' && i + 1 < n && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            i += 2;
            while (i < n && !(out[i] == '*' && i + 1 < n && out[i + 1] == '/')) {
                if (out[i] != '\n')
                    out[i] = ' ';
                ++i;
            }
            if (i < n)
                out[i] = out[i + 1] = ' ', i += 2;
        } else if (const Literal l = literalAt(out, i); l.end >= 0) {
            i = l.end;
        } else {
            ++i;
        }
    }
    return out;
}

QByteArray lastComponent(QByteArrayView scoped)
{
    const qsizetype at = scoped.lastIndexOf("::");
    return (at < 0 ? scoped : scoped.sliced(at + 2)).trimmed().toByteArray();
}

class Sources
{
public:
    std::vector<Source> files;
    // Every name and every string literal of the tree, with where it stands.
    QHash<QByteArrayView, std::vector<Occurrence>> names;
    QHash<QByteArrayView, std::vector<Occurrence>> strings;

    bool load(const QString &root)
    {
        QStringList paths;
        QDirIterator it(root, {"*.h", "*.cpp", "*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(root).relativeFilePath(it.next()));
        paths.sort();
        files.reserve(std::size_t(paths.size()));
        for (const QString &path : paths) {
            QFile file(QDir(root).filePath(path));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            Source s;
            s.path = path;
            s.qml = path.endsWith(".qml") || path.endsWith(".js");
            s.text = withoutComments(file.readAll());
            s.lines.push_back(0);
            for (qsizetype i = 0; i < s.text.size(); ++i)
                if (s.text[i] == '\n')
                    s.lines.push_back(i + 1);
            index[path] = int(files.size());
            files.push_back(std::move(s));
        }
        for (int f = 0; f < int(files.size()); ++f)
            scan(f);
        return !files.empty();
    }

    int fileIndex(const QString &path) const { return index.value(path, -1); }
    QByteArrayView lineOf(const Occurrence &o) const { return files[std::size_t(o.file)].line(o.line); }
    bool isQml(const Occurrence &o) const { return files[std::size_t(o.file)].qml; }
    QString where(const Occurrence &o) const
    {
        return files[std::size_t(o.file)].path + ':' + QString::number(o.line + 1);
    }
    const std::vector<Occurrence> &occurrences(QByteArrayView name) const
    {
        static const std::vector<Occurrence> none;
        const auto it = names.constFind(name);
        return it == names.cend() ? none : *it;
    }
    const std::vector<Occurrence> &literals(QByteArrayView text) const
    {
        static const std::vector<Occurrence> none;
        const auto it = strings.constFind(text);
        return it == strings.cend() ? none : *it;
    }

    // Whether C++ file `from` includes `header`, directly or through other headers of src/.
    bool includes(int from, int header)
    {
        if (from == header)
            return true;
        if (!closure.contains(from)) {
            QSet<int> &seen = closure[from];
            std::vector<int> todo{from};
            while (!todo.empty()) {
                const int f = todo.back();
                todo.pop_back();
                for (int i : directIncludes(f))
                    if (!seen.contains(i))
                        seen.insert(i), todo.push_back(i);
            }
        }
        return closure[from].contains(header);
    }

    // The namespaces whose names a C++ file uses unqualified ("using namespace", or a
    // "namespace x {" block), and its aliases ("namespace t = x;") by the last component of the
    // namespace they stand for.
    struct Scopes {
        QSet<QByteArray> open;
        QHash<QByteArray, QByteArray> aliases;
    };
    const Scopes &scopes(int file)
    {
        if (!scopeCache.contains(file)) {
            static const QRegularExpression opened(R"(\bnamespace\s+([\w:]+)\s*\{|\busing\s+namespace\s+([\w:]+)\s*;)");
            static const QRegularExpression alias(R"(\bnamespace\s+(\w+)\s*=\s*([\w:]+)\s*;)");
            Scopes &s = scopeCache[file];
            const QString text = QString::fromUtf8(files[std::size_t(file)].text);
            for (const auto &m : opened.globalMatch(text))
                s.open.insert(lastComponent(m.captured(m.lastCapturedIndex()).toUtf8()));
            for (const auto &m : alias.globalMatch(text))
                s.aliases.insert(m.captured(1).toUtf8(), lastComponent(m.captured(2).toUtf8()));
        }
        return scopeCache[file];
    }

private:
    QHash<QString, int> index;
    QHash<int, QSet<int>> closure;
    QHash<int, Scopes> scopeCache;

    QList<int> directIncludes(int f) const
    {
        static const QRegularExpression include("^\\s*#\\s*include\\s+\"([^\"]+)\"", QRegularExpression::MultilineOption);
        QList<int> out;
        const Source &s = files[std::size_t(f)];
        for (const auto &m : include.globalMatch(QString::fromUtf8(s.text))) {
            int i = fileIndex(m.captured(1));
            if (i < 0)
                i = fileIndex(QDir::cleanPath(QFileInfo(s.path).path() + '/' + m.captured(1)));
            if (i >= 0)
                out.append(i);
        }
        return out;
    }

    void scan(int f)
    {
        const Source &s = files[std::size_t(f)];
        const QByteArrayView text(s.text);
        const qsizetype n = text.size();
        int line = 0;
        auto nextOnLine = [&](qsizetype i) {
            while (i < n && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            return i < n ? text[i] : '\n';
        };
        for (qsizetype i = 0; i < n;) {
            const char c = text[i];
            if (c == '\n') {
                ++line, ++i;
            } else if (const Literal l = literalAt(text, i); l.end >= 0) {
                strings[text.sliced(l.contentBegin, l.contentEnd - l.contentBegin)].push_back({f, line, {}, 0, nextOnLine(l.end)});
                for (; i < l.end; ++i)
                    line += text[i] == '\n';
            } else if (isIdentifierStart(c)) {
                const qsizetype begin = i;
                while (i < n && isIdentifier(text[i]))
                    ++i;
                Occurrence o{f, line, {}, 0, nextOnLine(i)};
                qsizetype b = begin;
                while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t'))
                    --b;
                if (b >= 2 && text[b - 1] == ':' && text[b - 2] == ':')
                    o.separator = ':', b -= 2;
                else if (b >= 1 && text[b - 1] == '.')
                    o.separator = '.', b -= 1;
                if (o.separator) {
                    while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t'))
                        --b;
                    qsizetype q = b;
                    while (q > 0 && isIdentifier(text[q - 1]))
                        --q;
                    o.qualifier = text.sliced(q, b - q);
                }
                if (o.next == ':' && i + 1 < n && text.sliced(i).trimmed().startsWith("::"))
                    o.next = '~'; // a scope, not a binding
                names[text.sliced(begin, i - begin)].push_back(o);
            } else if (c >= '0' && c <= '9') {
                while (i < n && isIdentifier(text[i]))
                    ++i;
            } else {
                ++i;
            }
        }
    }
};

// One gap of the wiring: its name ("signal HUD.openPanel") and where it stands.
struct Gap {
    QString name;
    QString where;
};

} // namespace

class TestWiring : public QObject
{
    Q_OBJECT

    Sources src;

    static const Exception *exception(const QString &gap)
    {
        for (const Exception &e : exceptions)
            if (gap == QLatin1String(e.gap))
                return &e;
        return nullptr;
    }
    // Fails on every gap that is not excepted.
    static void report(const QList<Gap> &gaps)
    {
        QStringList unexpected;
        for (const Gap &g : gaps) {
            if (const Exception *e = exception(g.name))
                qInfo("left on purpose: %s (%s): %s", qPrintable(g.name), qPrintable(g.where), e->reason);
            else
                unexpected.append(g.name + QStringLiteral(" (") + g.where + ')');
        }
        for (const QString &g : unexpected)
            qWarning("not wired: %s", qPrintable(g));
        QVERIFY2(unexpected.isEmpty(), qPrintable(QString::number(unexpected.size()) + QStringLiteral(" not wired")));
    }

    // Every line of the QML files that holds `needle` and matches `pattern`, with its file and
    // line.
    template<typename F>
    void eachQmlMatch(QByteArrayView needle, const QRegularExpression &pattern, F &&f)
    {
        for (int i = 0; i < int(src.files.size()); ++i) {
            const Source &s = src.files[std::size_t(i)];
            if (!s.path.endsWith(".qml"))
                continue;
            int last = -1;
            for (qsizetype at = s.text.indexOf(needle); at >= 0; at = s.text.indexOf(needle, at + 1)) {
                const int l = int(std::upper_bound(s.lines.begin(), s.lines.end(), at) - s.lines.begin()) - 1;
                if (l == last)
                    continue;
                last = l;
                const auto m = pattern.match(QString::fromUtf8(s.line(l)));
                if (m.hasMatch())
                    f(i, l, m);
            }
        }
    }
    QString component(int file) const { return QFileInfo(src.files[std::size_t(file)].path).baseName(); }
    QString where(int file, int line) const { return src.files[std::size_t(file)].path + ':' + QString::number(line + 1); }

private slots:
    void initTestCase()
    {
        const QString root = pm::test::sourcePath(QStringLiteral("src"));
        QVERIFY2(src.load(root), qPrintable(root));
        QVERIFY(src.fileIndex(QStringLiteral("app/Main.qml")) >= 0);
    }

    // A signal that a QML file declares is handled somewhere in src/: an "onName" handler or a
    // Connections function, "name.connect(", or a C++ connect naming it.
    void qmlSignalsAreHandled()
    {
        static const QRegularExpression declaration(R"(^\s*signal\s+(\w+))");
        QList<Gap> gaps;
        eachQmlMatch("signal", declaration, [&](int file, int line, const QRegularExpressionMatch &m) {
            const QByteArray name = m.captured(1).toUtf8();
            const QByteArray handler = "on" + name.left(1).toUpper() + name.mid(1);
            bool handled = !src.occurrences(handler).empty();
            for (const Occurrence &o : src.occurrences("connect"))
                handled = handled || (o.separator == '.' && o.qualifier == name);
            for (const Occurrence &o : src.occurrences(name)) {
                const QByteArrayView text = src.lineOf(o);
                handled = handled || (!src.isQml(o) && (text.contains("connect") || text.contains("SIGNAL(")));
            }
            if (!handled)
                gaps.append({QStringLiteral("signal %1.%2").arg(component(file), m.captured(1)), where(file, line)});
        });
        report(gaps);
    }

    // The setup panel's slots by key: every key a ScreenSlot asks for is registered with
    // ScreenSlots::add, and every key registered there is asked for. The panel's screens are
    // registered and asked for by their Sheet, so they are not literal keys on either side.
    void slotKeysAreRegisteredAndAskedFor()
    {
        QHash<QString, QString> registered, asked;
        static const QRegularExpression add("ScreenSlots::add\\(\\s*QStringLiteral\\(\"([^\"]+)\"\\)");
        for (int i = 0; i < int(src.files.size()); ++i) {
            const Source &s = src.files[std::size_t(i)];
            if (s.qml || !s.text.contains("ScreenSlots::add"))
                continue;
            for (const auto &m : add.globalMatch(QString::fromUtf8(s.text)))
                registered.insert(m.captured(1), s.path);
        }
        // The "key:" binding of each ScreenSlot block, and keys looked up by name.
        static const QRegularExpression literal("\"([^\"]+)\"");
        for (int i = 0; i < int(src.files.size()); ++i) {
            const Source &s = src.files[std::size_t(i)];
            if (!s.path.endsWith(".qml") || !s.text.contains("ScreenSlot"))
                continue;
            const QString text = QString::fromUtf8(s.text);
            static const QRegularExpression block(R"(\bScreenSlot\s*\{)");
            for (const auto &m : block.globalMatch(text)) {
                int depth = 1;
                qsizetype at = m.capturedEnd();
                const qsizetype start = at;
                while (at < text.size() && depth > 0)
                    depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0, ++at;
                static const QRegularExpression key(R"((?:^|[;{\s])key\s*:([^\n;]*))");
                const auto k = key.match(text.mid(start, at - start));
                if (!k.hasMatch())
                    continue;
                for (const auto &l : literal.globalMatch(k.captured(1)))
                    if (!l.captured(1).isEmpty())
                        asked.insert(l.captured(1), s.path);
            }
            static const QRegularExpression lookup("ScreenSlots\\.(?:url|filled|initialProperties)\\(\\s*\"([^\"]+)\"");
            for (const auto &m : lookup.globalMatch(text))
                asked.insert(m.captured(1), s.path);
        }
        QList<Gap> gaps;
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            if (!registered.contains(it.key()))
                gaps.append({QStringLiteral("slot ") + it.key(), it.value() + QStringLiteral(" asks for it; nothing registers it")});
        for (auto it = registered.cbegin(); it != registered.cend(); ++it)
            if (!asked.contains(it.key()))
                gaps.append({QStringLiteral("slot ") + it.key(), it.value() + QStringLiteral(" registers it; nothing asks for it")});
        QVERIFY(!registered.isEmpty() && !asked.isEmpty());
        report(gaps);
    }

    // A component slot ("property Component name" with no default) is given a component
    // somewhere: a "name:" binding or an assignment.
    void componentSlotsAreFilled()
    {
        static const QRegularExpression declaration(R"(^\s*property\s+Component\s+(\w+)\s*(?::\s*null\s*)?$)");
        QList<Gap> gaps;
        int declared = 0;
        eachQmlMatch("Component", declaration, [&](int file, int line, const QRegularExpressionMatch &m) {
            ++declared;
            bool filled = false;
            for (const Occurrence &o : src.occurrences(m.captured(1).toUtf8())) {
                const bool declaring = o.file == file && o.line == line;
                filled = filled || (src.isQml(o) && !declaring && (o.next == ':' || (o.next == '=' && !src.lineOf(o).contains("=="))));
            }
            if (!filled)
                gaps.append({QStringLiteral("component %1.%2").arg(component(file), m.captured(1)), where(file, line)});
        });
        QVERIFY(declared > 0);
        report(gaps);
    }

    // Every text of a subsystem's texts header (an entry "X(name, …)" of its text list, or
    // "inline const QString name = …", in a …Texts.h) is used outside tests and its own
    // definition: as a C++ constant, or read as Class.name of the QML singleton that expands the
    // list. A use through a table counts only when its key is asked for: a table entry
    // {"key", ns::name} when "key" or .key is read. A help text that QML gives only as an
    // accessibility description is never shown.
    void textsAreShown()
    {
        static const QRegularExpression definition(R"(^\s*(?:inline\s+(?:const\s+)?QString\s+(\w+)\s*[=(]|X\((\w+),))");
        static const QRegularExpression namespaceOpen(R"(\bnamespace\s+([\w:]+)\s*\{)");
        static const QRegularExpression listOpen(R"(^#define\s+(PM_\w+_TEXTS)\(X\))");
        QList<Gap> gaps;
        int texts = 0;
        for (int h = 0; h < int(src.files.size()); ++h) {
            const Source &header = src.files[std::size_t(h)];
            if (!header.path.endsWith("Texts.h"))
                continue;
            QByteArray ns;
            QByteArray singleton;
            QList<std::pair<int, QByteArray>> list; // entries seen before the namespace that holds them
            const auto check = [&](int l, const QByteArray &name) {
                ++texts;
                if (!textUsed(h, l, ns, name, singleton))
                    gaps.append({QStringLiteral("text %1::%2").arg(QString::fromUtf8(ns), QString::fromUtf8(name)), where(h, l)});
            };
            for (int l = 0; l < int(header.lines.size()); ++l) {
                const QString line = QString::fromUtf8(header.line(l));
                if (const auto open = listOpen.match(line); open.hasMatch())
                    singleton = singletonOf(open.captured(1).toUtf8());
                const auto scope = namespaceOpen.match(line);
                if (scope.hasMatch()) {
                    ns = lastComponent(scope.captured(1).toUtf8());
                    for (const auto &[at, name] : std::as_const(list))
                        check(at, name);
                    list.clear();
                }
                const auto m = definition.match(line);
                if (!m.hasMatch())
                    continue;
                if (m.hasCaptured(2))
                    list.append({l, m.captured(2).toUtf8()});
                else
                    check(l, m.captured(1).toUtf8());
            }
        }
        QVERIFY(texts > 100);
        report(gaps);
    }

private:
    static bool shows(const Sources &s, const Occurrence &o)
    {
        return !s.isQml(o) || !s.lineOf(o).contains("Accessible.description");
    }

    // The QML singleton that expands a text list: the class whose body says LIST(PM_TEXT_PROPERTY).
    QByteArray singletonOf(const QByteArray &listMacro) const
    {
        static const QRegularExpression klass("\\bclass\\s+(\\w+)");
        for (const Source &f : src.files)
            if (!f.qml && f.text.contains(listMacro + "(PM_TEXT_PROPERTY)"))
                return klass.match(QString::fromUtf8(f.text)).captured(1).toUtf8();
        return {};
    }

    bool textUsed(int header, int definitionLine, const QByteArray &ns, const QByteArray &name, const QByteArray &singleton)
    {
        if (!singleton.isEmpty())
            for (const Occurrence &use : src.occurrences(name))
                if (use.qualifier == singleton && shows(src, use))
                    return true;
        const QRegularExpression entry(QStringLiteral("\"(\\w+)\"\\)?\\s*,\\s*(?:\\w+\\s*::\\s*)*%1\\s*\\}").arg(QString::fromUtf8(name)));
        for (const Occurrence &o : src.occurrences(name)) {
            if (src.isQml(o) || (o.file == header && o.line == definitionLine) || !src.includes(o.file, header))
                continue;
            const QString line = QString::fromUtf8(src.lineOf(o));
            const Sources::Scopes &scopes = src.scopes(o.file);
            const bool reached = o.separator == ':' ? (o.qualifier == ns || scopes.aliases.value(o.qualifier.toByteArray()) == ns)
                               : o.separator == 0 && scopes.open.contains(ns);
            if (!reached)
                continue;
            if (const auto e = entry.match(line); e.hasMatch()) {
                // A table of texts by key: the key is asked for as a string or read as a member.
                const QByteArray key = e.captured(1).toUtf8();
                for (const Occurrence &use : src.literals(key))
                    if (!(use.file == o.file && use.line == o.line) && shows(src, use))
                        return true;
                for (const Occurrence &use : src.occurrences(key))
                    if (src.isQml(use) && use.separator == '.' && shows(src, use))
                        return true;
                continue;
            }
            return true;
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(TestWiring)
#include "tst_wiring.moc"
