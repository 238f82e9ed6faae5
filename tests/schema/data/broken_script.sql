-- A script that fails half-way: the first table is made, the second statement is not valid.
CREATE TABLE FIRST_TABLE (FT_ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE SECOND_TABLE (ST_ID INTEGR);
CREATE TABLE THIRD_TABLE (TT_ID INTEGER);
