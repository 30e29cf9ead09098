#include "pmmlcore/ScoreParserFactory.h"

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

ScoreDOMParser::ScoreDOMParser() {
    setValidationScheme(XercesDOMParser::Val_Never);
    setErrorHandler(&fErrorHandler);
}

ScoreDOMParser::~ScoreDOMParser() {
    // The handler dies before the parser base: unhook it first.
    setErrorHandler(nullptr);
}

ScoreDOMParser* ScoreParserFactory::MakeDOMParser() { return new ScoreDOMParser(); }

std::unique_ptr<AkXML_820::AkXSafeSAX2Reader> ScoreParserFactory::MakeSAX2Reader() {
    return std::make_unique<AkXML_820::AkXSafeSAX2Reader>();
}

} // namespace AkVelmoraScore_820
