/*
 * Checks that normalised EDS text contains each keyword of a fixed list, in list order. It stops
 * at the first missing one and reports it.
 */
#include "eds/EdsKeywordCheck.h"

#include "base/TextSearch.h"

namespace corvix {

const QStringList& RequiredEdsKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("[File]"),       QStringLiteral("DescText="), QStringLiteral("CreateDate="),
        QStringLiteral("CreateTime="),  QStringLiteral("Revision="), QStringLiteral("[Device]"),
        QStringLiteral("VendCode="),    QStringLiteral("ProdType="), QStringLiteral("ProdCode="),
        QStringLiteral("MajRev="),      QStringLiteral("MinRev="),   QStringLiteral("VendName="),
        QStringLiteral("ProdTypeStr="), QStringLiteral("ProdName=")};
    return keywords;
}

bool CheckEdsKeywords(const QByteArray& text, QString& report)
{
    for (const QString& keyword : RequiredEdsKeywords()) {
        // The whole text is searched, so a keyword counts wherever it stands, even in another
        // section.
        if (FindText(text, keyword.toLatin1(), 0, text.size()) < 0) {
            report =
                QStringLiteral("Error : Key word \" %1\" not present in EDS file").arg(keyword);
            return false;
        }
    }
    // Clearing on success leaves no message from an earlier check.
    report.clear();
    return true;
}

}  // namespace corvix
