#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pm {

// A small XML reader for the documents the GPX import takes: UTF-8 text without a document type,
// read in place. It checks that the text is well-formed XML with namespaces (tags, attributes,
// references, comments, CDATA sections, processing instructions, prefixes) and reports elements
// and, on request, their text to a handler.
class XmlScanner {
public:
    // An attribute of a start tag, namespace declarations left out.
    struct Attribute {
        std::string_view name;  // qualified name
        std::string_view raw;   // the text between the quotes
        bool plain = false;     // raw is the value: no reference and no white space to normalise
    };

    class Handler {
    public:
        // localName: the name without its prefix; inRootNamespace: the element's namespace is
        // the root element's (for the root element itself: true).
        virtual void startElement(std::string_view localName, bool inRootNamespace,
                                  std::span<const Attribute> attributes) = 0;
        virtual void endElement(std::string_view localName) = 0;
        // A piece of character data (text or CDATA, references resolved, line ends as "\n"),
        // given only while wantsText is set.
        virtual void text(std::string_view piece) = 0;
        bool wantsText = false;

    protected:
        ~Handler() = default;
    };

    // Thrown for text that is not well-formed.
    struct Malformed {};

    // Reads the whole document. The bytes must be valid text (see isValidText). Exceptions of
    // the handler pass through.
    static void scan(std::string_view document, Handler &handler);

    // The value of an attribute: references resolved, white space normalised.
    static std::string value(const Attribute &attribute);

    // Whether `bytes` are valid UTF-8 (no overlong form, no surrogate, nothing beyond U+10FFFF)
    // without a character XML 1.0 forbids: a control character other than tab, line feed and
    // carriage return, U+FFFE or U+FFFF.
    static bool isValidText(std::string_view bytes);
};

} // namespace pm
