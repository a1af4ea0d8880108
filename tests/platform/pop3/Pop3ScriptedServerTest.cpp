int placeholder_scripted;
