// Gives each library of the build one translation unit while its folders fill in.
