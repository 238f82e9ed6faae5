// Forward declarations of the database layer's types, for headers that only pass them around.
#pragma once

namespace plat::db {

class Database;
class Transaction;
class Savepoint;
class Statement;
class Query;
class UpdateSql;
class StoredProc;
class BulkWriter;
class RunTransaction;
class ReadSnapshot;
class ConcurrentChangeError;
class DataSetModel;
class Field;
class Param;
struct FieldInfo;
struct CreateOptions;
enum class FieldType;
enum class DataSetState;
enum class TransactionAction;
enum class AutoStopAction;

} // namespace plat::db
