// Schema object kind: a domain, a named column type whose type item it owns, with the domain
// compare steps of the comparison.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A domain. Its type, default, nullability, check and collation live in its type item.
class TDmnData final : public TDbObj {
public:
    /// Sets the kind code dboDomain and makes the type item, owned by the domain.
    explicit TDmnData(TCustomObjs* aObjs);
    ~TDmnData() override;
    QString ClassName() const override { return QStringLiteral("TDmnData"); }

    /// The domain's type item (owned; no name of its own; its OwnObj is the domain).
    const std::unique_ptr<TFldData> fData;
    /// The base type of a user data type of other servers.
    QString SysDataType;
    /// An MSSQL type created from a base type.
    bool MSSQLType = false;
    /// An MSSQL XML schema collection.
    bool XmlSchemaCollection() const { return SysDataType == QLatin1String("XML SCHEMA COLLECTION"); }

    // --- Virtual slots
    /// The domain's name.
    QString GetCaption() const override;
    /// "CREATE DOMAIN <name> AS " + the type item's type and clauses.
    QString Def() const override;
    /// Drops the domains and views that use the domain, and what depends on its columns.
    void DoBeforeDrop() override;
    void DoAfterDrop() override;
    /// Also creates the other domains the domain uses.
    void DoBeforeCreate() override;
    /// The common drop text ("DROP DOMAIN <name>").
    QString DropDef() const override;

    /// The type with its clauses (the type item's TypeDef).
    QString TypeDef() const;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

/// Compare step: creates the master's domains that the target lacks.
void CreateDomains(TCustomDBComparer& aComparer);
/// Compare step: brings every paired domain to the master's definition and description.
void AlterDomains(TCustomDBComparer& aComparer);
/// Compare step: drops the target's domains that the master lacks, dropping and re-creating the
/// views around them.
void DropDomains(TCustomDBComparer& aComparer);
/// The statements that change the target domain G into the master domain M on InterBase and
/// Firebird. On Firebird 3.0 and later, a change that only a system-table write could make gets
/// a warning comment instead; a type change that could lose data (a shorter text, a narrower
/// number) gets a comment and no statement; a change of the default alone drops nothing.
void AlterDomainIB(TCustomDBComparer& aComparer, TDmnData* M, TDmnData* G);

} // namespace dravik
