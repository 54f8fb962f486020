// Prices into a GnuCash book saved as XML, GnuCash's default: a gzip-compressed XML file (or a
// plain one, which GnuCash can be set to save), read and written through the system's XML
// library and zlib, loaded only when a book is written.
//
// The book is parsed whole, the new commodities and prices are put in among its own as GnuCash
// itself writes them, the counts at its start made true again, and the whole file written
// anew beside the old one, in the old one's compression, and renamed over it once complete:
// written whole or not at all. The previous file stays beside it as GnuCash keeps its own
// backups, "BOOK.YYYYMMDDhhmmss.gnucash". While the book is read and written, "BOOK.LCK" holds
// it as GnuCash's own lock does: a book that GnuCash has open (its lock there) is refused.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "converter/books/book_forms.h"
#include "platform/kernel/disk.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"

namespace books {
namespace {

// Larger books, as their XML, are refused rather than read without bound: the XML library
// takes a text's length as an int.
constexpr size_t kLargestBook = size_t(INT_MAX);

constexpr char kGnc[] = "http://www.gnucash.org/XML/gnc";
constexpr char kCmdty[] = "http://www.gnucash.org/XML/cmdty";
constexpr char kPrice[] = "http://www.gnucash.org/XML/price";
constexpr char kTs[] = "http://www.gnucash.org/XML/ts";

struct XmlCalls {
  decltype(xmlReadMemory)* readMemory;
  decltype(xmlFreeDoc)* freeDoc;
  decltype(xmlDocGetRootElement)* rootElement;
  decltype(xmlParseInNodeContext)* parseInContext;
  decltype(xmlAddNextSibling)* addNextSibling;
  decltype(xmlAddChild)* addChild;
  decltype(xmlFreeNodeList)* freeNodeList;
  decltype(xmlNodeSetContent)* setContent;
  decltype(xmlBufferCreate)* bufferCreate;
  decltype(xmlBufferContent)* bufferContent;
  decltype(xmlBufferLength)* bufferLength;
  decltype(xmlBufferFree)* bufferFree;
  decltype(xmlSaveToBuffer)* saveToBuffer;
  decltype(xmlSaveDoc)* saveDoc;
  decltype(xmlSaveClose)* saveClose;
};

struct ZlibCalls {
  decltype(zlibVersion)* version;
  decltype(inflateInit2_)* beginUnpacking;
  decltype(inflate)* unpack;
  decltype(inflateEnd)* endUnpacking;
  decltype(deflateInit2_)* beginPacking;
  decltype(deflate)* pack;
  decltype(deflateEnd)* endPacking;
};

const XmlCalls* LoadXml(std::string& failure) {
  static win16::SharedLibrary library;
  static XmlCalls calls;
  static const bool loaded =
      library.Load("libxml2.so.2") && library.Find("xmlReadMemory", calls.readMemory) &&
      library.Find("xmlFreeDoc", calls.freeDoc) && library.Find("xmlDocGetRootElement", calls.rootElement) &&
      library.Find("xmlParseInNodeContext", calls.parseInContext) &&
      library.Find("xmlAddNextSibling", calls.addNextSibling) &&
      library.Find("xmlAddChild", calls.addChild) && library.Find("xmlFreeNodeList", calls.freeNodeList) &&
      library.Find("xmlNodeSetContent", calls.setContent) &&
      library.Find("xmlBufferCreate", calls.bufferCreate) &&
      library.Find("xmlBufferContent", calls.bufferContent) &&
      library.Find("xmlBufferLength", calls.bufferLength) &&
      library.Find("xmlBufferFree", calls.bufferFree) &&
      library.Find("xmlSaveToBuffer", calls.saveToBuffer) && library.Find("xmlSaveDoc", calls.saveDoc) &&
      library.Find("xmlSaveClose", calls.saveClose);
  if (!loaded) failure = library.failure() + ": install the package libxml2";
  return loaded ? &calls : nullptr;
}

const ZlibCalls* LoadZlib(std::string& failure) {
  static win16::SharedLibrary library;
  static ZlibCalls calls;
  static const bool loaded =
      library.Load("libz.so.1") && library.Find("zlibVersion", calls.version) &&
      library.Find("inflateInit2_", calls.beginUnpacking) && library.Find("inflate", calls.unpack) &&
      library.Find("inflateEnd", calls.endUnpacking) && library.Find("deflateInit2_", calls.beginPacking) &&
      library.Find("deflate", calls.pack) && library.Find("deflateEnd", calls.endPacking);
  if (!loaded) failure = library.failure() + ": install the package zlib1g";
  return loaded ? &calls : nullptr;
}

bool IsGzip(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

// The XML inside gzip's wrapping; false for bytes that are no whole gzip stream, or that
// unpack to more than a book may be.
bool Unpack(const ZlibCalls& z, std::string_view packed, std::string& xml) {
  z_stream stream{};
  if (z.beginUnpacking(&stream, 15 + 16, z.version(), int(sizeof stream)) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = uInt(packed.size());
  int status = Z_OK;
  xml.clear();
  while (status == Z_OK && xml.size() < kLargestBook) {
    const size_t at = xml.size();
    xml.resize(at + (size_t(1) << 20));
    stream.next_out = reinterpret_cast<Bytef*>(xml.data() + at);
    stream.avail_out = uInt(xml.size() - at);
    status = z.unpack(&stream, Z_NO_FLUSH);
    xml.resize(xml.size() - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream ends early
  }
  z.endUnpacking(&stream);
  return status == Z_STREAM_END && xml.size() <= kLargestBook;
}

// The XML in gzip's wrapping, as GnuCash saves it.
bool Pack(const ZlibCalls& z, std::string_view xml, std::string& packed) {
  z_stream stream{};
  if (z.beginPacking(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY, z.version(),
                     int(sizeof stream)) != Z_OK)
    return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
  stream.avail_in = uInt(xml.size());
  int status = Z_OK;
  packed.clear();
  while (status == Z_OK) {
    const size_t at = packed.size();
    packed.resize(at + (size_t(1) << 20));
    stream.next_out = reinterpret_cast<Bytef*>(packed.data() + at);
    stream.avail_out = uInt(packed.size() - at);
    status = z.pack(&stream, Z_FINISH);
    packed.resize(packed.size() - stream.avail_out);
  }
  z.endPacking(&stream);
  return status == Z_STREAM_END;
}

bool Is(const xmlNode* node, const char* space, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), space) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The element's first child element of that name, or nullptr.
xmlNode* ChildOf(const xmlNode* node, const char* space, const char* name) {
  for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
    if (Is(child, space, name)) return child;
  return nullptr;
}

// The text inside an element: its text children, joined.
std::string TextOf(const xmlNode* node) {
  std::string text;
  for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
      text.append(reinterpret_cast<const char*>(child->content));
  return text;
}

// The value of an attribute of that local name (any namespace), or "".
std::string AttributeOf(const xmlNode* node, const char* name) {
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
    if (std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0) {
      std::string value;
      for (const xmlNode* child = attribute->children; child; child = child->next)
        if (child->content) value.append(reinterpret_cast<const char*>(child->content));
      return value;
    }
  return "";
}

Commodity CommodityIn(const xmlNode* node) {
  return {TextOf(ChildOf(node, kCmdty, "space")), TextOf(ChildOf(node, kCmdty, "id"))};
}

std::string CommodityText(const Commodity& commodity, bool isCurrency) {
  std::string text = "<gnc:commodity version=\"2.0.0\">\n  <cmdty:space>" +
                     win16::XmlEscaped(commodity.space) + "</cmdty:space>\n  <cmdty:id>" +
                     win16::XmlEscaped(commodity.symbol) + "</cmdty:id>\n";
  if (isCurrency)
    text +=
        "  <cmdty:get_quotes/>\n  <cmdty:quote_source>currency</cmdty:quote_source>\n  <cmdty:quote_tz/>\n";
  else
    text += "  <cmdty:name>" + win16::XmlEscaped(commodity.symbol) + "</cmdty:name>\n  <cmdty:fraction>" +
            std::to_string(kSecurityFraction) + "</cmdty:fraction>\n";
  return text + "</gnc:commodity>";
}

std::string PriceText(const BookPrice& price) {
  return "  <price>\n    <price:id type=\"guid\">" + NewGuid() +
         "</price:id>\n    <price:commodity>\n      <cmdty:space>" + win16::XmlEscaped(price.security.space) +
         "</cmdty:space>\n      <cmdty:id>" + win16::XmlEscaped(price.security.symbol) +
         "</cmdty:id>\n    </price:commodity>\n    <price:currency>\n      <cmdty:space>" + kCurrencySpace +
         "</cmdty:space>\n      <cmdty:id>" + win16::XmlEscaped(price.currency) +
         "</cmdty:id>\n    </price:currency>\n    <price:time>\n      <ts:date>" + NeutralTimeOf(price.date) +
         " +0000</ts:date>\n    </price:time>\n    <price:source>user:price</price:source>\n    "
         "<price:type>last</price:type>\n    <price:value>" +
         std::to_string(price.value.num) + "/" + std::to_string(price.value.denom) +
         "</price:value>\n  </price>\n";
}

// The parsed book, and the places in it that adding prices looks at and changes.
class XmlBook {
 public:
  explicit XmlBook(const XmlCalls& xml) : xml_(xml) {}
  ~XmlBook() {
    if (doc_) xml_.freeDoc(doc_);
  }
  XmlBook(const XmlBook&) = delete;
  XmlBook& operator=(const XmlBook&) = delete;

  // Parses the book's XML and reads what it holds; false, with why, for XML that is no
  // GnuCash book, or a book of a version this code does not know.
  bool Read(const std::string& text, BookContents& contents, std::string& failure) {
    doc_ = xml_.readMemory(text.data(), int(text.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNode* root = doc_ ? xml_.rootElement(doc_) : nullptr;
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "gnc-v2") != 0) {
      failure = "it is no GnuCash book";
      return false;
    }
    for (xmlNode* node = root->children; node; node = node->next) {
      if (!Is(node, kGnc, "book")) continue;
      if (book_) {
        failure = "it holds more than one book, which GnuCash no longer writes";
        return false;
      }
      book_ = node;
    }
    if (!book_ || AttributeOf(book_, "version") != "2.0.0") {
      failure = "it is a GnuCash file of a version Pricemill does not know";
      return false;
    }
    for (xmlNode* node = book_->children; node; node = node->next) {
      if (Is(node, kGnc, "count-data")) {
        lastCount_ = node;
        const std::string type = AttributeOf(node, "type");
        if (type == "commodity") commodityCount_ = node;
        if (type == "price") priceCount_ = node;
      } else if (Is(node, kGnc, "commodity")) {
        lastCommodity_ = node;
        contents.commodities.push_back(CommodityIn(node));
        if (contents.commodities.back().space != "template") ++commodities_;
      } else if (Is(node, kGnc, "pricedb")) {
        if (pricedb_ || AttributeOf(node, "version") != "1") {
          failure = "its prices are of a version Pricemill does not know";
          return false;
        }
        pricedb_ = node;
        ReadPrices(contents);
      } else if (!firstOther_ && node->type == XML_ELEMENT_NODE && !Is(node, kGnc, "book") &&
                 std::strcmp(reinterpret_cast<const char*>(node->name), "id") != 0 &&
                 std::strcmp(reinterpret_cast<const char*>(node->name), "slots") != 0) {
        firstOther_ = node;  // an account, most often: what the commodities and prices go before
      }
    }
    return true;
  }

  // Puts the changes into the parsed book; false when the XML library could not take them.
  bool Change(const BookChanges& changes, const std::string& currency) {
    std::vector<std::string> commodities;
    if (changes.makeCurrency) commodities.push_back(CommodityText({kCurrencySpace, currency}, true));
    for (const Commodity& security : changes.securities)
      commodities.push_back(CommodityText(security, false));
    commodities_ += commodities.size();
    std::string prices;
    for (const BookPrice* price : changes.prices) prices += PriceText(*price);
    prices_ += changes.prices.size();
    for (const std::string& commodity : commodities)
      if (!PutAmongCommodities(commodity)) return false;
    if (!prices.empty()) {
      if (pricedb_ ? !Insert(pricedb_, nullptr, prices)
                   : !PutAmongCommodities("<gnc:pricedb version=\"1\">\n" + prices + "</gnc:pricedb>"))
        return false;
    }
    return SetCount(commodityCount_, "commodity", commodities_) && SetCount(priceCount_, "price", prices_);
  }

  // The whole book as XML.
  bool Save(std::string& text) {
    xmlBuffer* buffer = xml_.bufferCreate();
    xmlSaveCtxt* save = buffer ? xml_.saveToBuffer(buffer, "utf-8", 0) : nullptr;
    const bool saved = save && xml_.saveDoc(save, doc_) >= 0;
    if (save) xml_.saveClose(save);
    if (saved)
      text.assign(reinterpret_cast<const char*>(xml_.bufferContent(buffer)),
                  size_t(xml_.bufferLength(buffer)));
    if (buffer) xml_.bufferFree(buffer);
    return saved;
  }

 private:
  void ReadPrices(BookContents& contents) {
    for (xmlNode* node = pricedb_->children; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE || node->ns ||
          std::strcmp(reinterpret_cast<const char*>(node->name), "price") != 0)
        continue;
      ++prices_;
      HeldPrice held;
      held.commodity = CommodityIn(ChildOf(node, kPrice, "commodity"));
      held.currency = CommodityIn(ChildOf(node, kPrice, "currency"));
      if (ReadFraction(TextOf(ChildOf(node, kPrice, "value")), held.value) &&
          DayOfBookTime(TextOf(ChildOf(ChildOf(node, kPrice, "time"), kTs, "date")), held.day))
        contents.prices.push_back(std::move(held));
    }
  }

  // Parses `text` in the context of `parent` (the namespaces its ancestors declare) and puts
  // its nodes in after `after`, or as `parent`'s last children; the last element of them, or
  // nullptr when the text could not be parsed so.
  xmlNode* Insert(xmlNode* parent, xmlNode* after, const std::string& text) {
    xmlNode* list = nullptr;
    if (xml_.parseInContext(parent, text.data(), int(text.size()), XML_PARSE_NONET, &list) != XML_ERR_OK ||
        !list) {
      if (list) xml_.freeNodeList(list);
      return nullptr;
    }
    xmlNode* lastElement = nullptr;
    for (xmlNode* node = list; node;) {
      xmlNode* const next = node->next;
      xmlNode* const put = after ? xml_.addNextSibling(after, node) : xml_.addChild(parent, node);
      if (!put) return nullptr;
      if (after) after = put;
      if (put->type == XML_ELEMENT_NODE) lastElement = put;
      node = next;
    }
    return lastElement;
  }
  static xmlNode* PreviousElement(xmlNode* node) {
    do node = node->prev;
    while (node && node->type != XML_ELEMENT_NODE);
    return node;
  }
  // An element of the book put on a line of its own after `after`.
  xmlNode* PutAfter(xmlNode* after, const std::string& element) {
    return after->next && after->next->type == XML_TEXT_NODE ? Insert(book_, after->next, element + "\n")
                                                             : Insert(book_, after, "\n" + element);
  }
  // An element of the book where GnuCash writes commodities, and the price database after
  // them: after the last commodity; in a book of none, before its prices, else before its
  // first account (or what else it holds), else at its end.
  bool PutAmongCommodities(const std::string& element) {
    xmlNode* const before = pricedb_ ? pricedb_ : firstOther_;
    xmlNode* const after = lastCommodity_ ? lastCommodity_ : before ? PreviousElement(before) : lastCount_;
    xmlNode* const last = after ? PutAfter(after, element) : Insert(book_, nullptr, element + "\n");
    if (last && Is(last, kGnc, "commodity")) lastCommodity_ = last;
    return last != nullptr;
  }
  bool SetCount(xmlNode* count, const char* type, size_t value) {
    const std::string number = std::to_string(value);
    if (count) {
      xml_.setContent(count, reinterpret_cast<const xmlChar*>(number.c_str()));
      return true;
    }
    if (value == 0) return true;
    const std::string element =
        std::string("<gnc:count-data cd:type=\"") + type + "\">" + number + "</gnc:count-data>";
    xmlNode* const after = lastCount_ ? lastCount_ : ChildOf(book_, "http://www.gnucash.org/XML/book", "id");
    xmlNode* const made = after ? PutAfter(after, element) : Insert(book_, nullptr, element + "\n");
    if (made) lastCount_ = made;
    return made != nullptr;
  }

  const XmlCalls& xml_;
  xmlDoc* doc_ = nullptr;
  xmlNode* book_ = nullptr;
  xmlNode *commodityCount_ = nullptr, *priceCount_ = nullptr, *lastCount_ = nullptr;
  xmlNode *lastCommodity_ = nullptr, *pricedb_ = nullptr, *firstOther_ = nullptr;
  size_t commodities_ = 0, prices_ = 0;  // as the counts give them: the template commodity aside
};

// "BOOK.20261231142501.gnucash" for the book's file, at this second of local time, or the
// next second free.
std::string BackupName(const std::string& host) {
  std::time_t now = std::time(nullptr);
  for (;; ++now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    const std::string name = host + "." + stamp + ".gnucash";
    if (win16::DosGetEntry(name.c_str()).kind == win16::DosEntry::Missing) return name;
  }
}

// Writes `bytes` as the book's new file, with the previous one kept as its backup.
bool Replace(const std::string& host, const std::string& bytes, std::string& failure) {
  const HFILE file = win16::CreateReplacement(host.c_str());
  if (file == HFILE_ERROR) {
    failure = "it could not be written: " + win16::LastFileError();
    return false;
  }
  bool written = true;
  constexpr size_t kPiece = size_t(1) << 24;
  for (size_t at = 0; written && at < bytes.size(); at += kPiece)
    written = win16::WriteFileAt(file, at, bytes.data() + at, std::min(kPiece, bytes.size() - at));
  if (!written) {
    failure = std::string("it could not be written: ") + std::strerror(errno);
    _lclose(file);  // removes the new file
    return false;
  }
  const std::string backup = BackupName(host);
  if (!win16::KeepCopyOf(host, backup)) {
    failure = "its backup " + backup + " could not be made: " + win16::LastFileError();
    _lclose(file);
    return false;
  }
  if (!win16::CommitReplacementFile(file)) {
    failure = "it could not be saved: " + win16::LastFileError();
    win16::DosDeleteFile(backup.c_str());  // the book is as it was: so is the folder
    return false;
  }
  return true;
}

// GnuCash's lock of the book, taken for the time this code reads and writes it.
class BookLock {
 public:
  explicit BookLock(std::string path) : path_(std::move(path)) {}
  ~BookLock() {
    if (taken_) win16::DosDeleteFile(path_.c_str());
  }
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;
  // Takes the lock, or on a dry run looks whether it is free; false, with why, when not.
  bool Take(bool dryRun, std::string& failure) {
    const bool free = dryRun ? win16::DosGetEntry(path_.c_str()).kind == win16::DosEntry::Missing
                             : (taken_ = win16::CreateNewFile(path_));
    if (free) return true;
    if (dryRun || errno == EEXIST)
      failure = "GnuCash has the book open (" + path_ +
                " is there): close it in GnuCash, and try again (with GnuCash closed, the lock "
                "is left from a crash, and removing it lets Pricemill in)";
    else
      failure = "its lock " + path_ + " could not be made: " + win16::LastFileError();
    return false;
  }

 private:
  std::string path_;
  bool taken_ = false;
};

}  // namespace

BookOutcome AddToXmlBook(const std::string& host, const std::vector<BookPrice>& prices,
                         const std::string& currency, bool dryRun) {
  BookOutcome outcome;
  for (const BookPrice& price : prices)
    if (win16::HasControlCharacter(price.security.symbol) ||
        win16::HasControlCharacter(price.security.space)) {
      outcome.failure = "the symbol " + ShownAsName(price.security) +
                        " has a control character, which a GnuCash book cannot hold";
      return outcome;
    }
  const XmlCalls* xml = LoadXml(outcome.failure);
  const ZlibCalls* z = xml ? LoadZlib(outcome.failure) : nullptr;
  if (!z) return outcome;
  BookLock lock(host + ".LCK");
  if (!lock.Take(dryRun, outcome.failure)) return outcome;
  std::string bytes, text;
  if (!win16::ReadPlainFile(host, kLargestBook, bytes)) {
    outcome.failure = "it could not be read: " + win16::LastFileError();
    return outcome;
  }
  const bool packed = IsGzip(bytes);
  if (packed && !Unpack(*z, bytes, text)) {
    outcome.failure = "it is no GnuCash book (its compression is broken, or it unpacks to more than 2 GB)";
    return outcome;
  }
  XmlBook book(*xml);
  BookContents contents;
  if (!book.Read(packed ? text : bytes, contents, outcome.failure)) return outcome;
  const BookChanges changes = PlanBookChanges(contents, prices, currency);
  if (dryRun || changes.prices.empty()) return OutcomeOf(changes);
  if (!book.Change(changes, currency) || !book.Save(text) || (packed && !Pack(*z, text, bytes))) {
    outcome.failure = "the XML library could not write it";
    return outcome;
  }
  if (!Replace(host, packed ? bytes : text, outcome.failure)) return outcome;
  return OutcomeOf(changes);
}

}  // namespace books
