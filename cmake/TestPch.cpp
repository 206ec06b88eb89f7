// The translation unit that builds the precompiled Qt Test headers shared by the tests.
